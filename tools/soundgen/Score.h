#pragma once
#include <string>
#include <vector>

#include "Dsp.h"

// A piece of music as tools/sounds/music.txt describes it: instrument voices, patterns of notes,
// sections that play patterns on voices side by side, and a song that strings sections together.
// Every name keeps the line it came from, so a fault points at its line.

struct Voice {
    std::string name;
    int line = 0;
    Wave wave = Wave::Square;
    double volume = 0.3;
    double duty = 0.5;                   // of the square wave
    double attack = 0.005, decay = 0.1;  // seconds; decay falls towards the sustain level
    double sustain = 0.7;                // 0..1 while the note is held
    double release = 0.05;               // seconds from the end of the note to silence
    double noise = 0;                    // share of white noise mixed in
    double lowpass = 0, highpass = 0;    // Hz; 0 = off
    double sweep = 0;                    // semitones above the note at its start (drums)
    double sweepTime = 0.03;             // seconds for the sweep to fall by 1/e
    double vibrato = 0;                  // semitones either side
    double vibratoRate = 5;              // Hz
    int hitNote = 69;                    // the pitch of an 'x' or 'X' hit
};

struct Step {
    enum Kind { Rest, Hold, Note };
    Kind kind = Rest;
    int midi = 0;
    double level = 1;  // 'x' hits are softer than 'X' and notes
    bool hit = false;  // 'x' / 'X': plays the voice's own pitch
};

// A '|' in a pattern: the steps since the previous one must fill exactly one bar.
struct BarLine {
    size_t step = 0;
    int line = 0;
};

struct Pattern {
    std::string name;
    int line = 0;
    std::vector<Step> steps;
    std::vector<BarLine> bars;
};

// A pattern (or a section, in the song) named once or repeated: "hats*4". "~" is a bar of rest.
struct Use {
    std::string name;
    int times = 1;
    int line = 0;
};

// One voice playing patterns one after another.
struct Row {
    std::string voice;
    int line = 0;
    std::vector<Use> uses;
};

struct Section {
    std::string name;
    int line = 0;
    std::vector<Row> rows;
};

struct Score {
    double tempo = 120;  // beats a minute
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    double peak = 0.8;  // the loudest sample of the mix
    std::vector<Voice> voices;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;
    std::vector<Use> song;
    int songLine = 0;

    int stepsPerBar() const { return stepsPerBeat * beatsPerBar; }
    const Voice* voice(const std::string& name) const;
    const Pattern* pattern(const std::string& name) const;
    const Section* section(const std::string& name) const;
};
