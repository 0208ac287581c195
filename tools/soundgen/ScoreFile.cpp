/*
 * Turns the lines of a score into a Score and refuses a faulty one with a LineError. readScore
 * picks a reader by the first word of each line, while a pattern or section stays open so that the
 * lines below can add to it. Names used in rows and in the song are only stored at first; check
 * looks them up after the last line, so a definition may stand below its use. Lengths wait for
 * check as well, because the steps in a bar may be set anywhere in the text.
 */
#include "ScoreFile.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "TextLines.h"

namespace {

// A row starts with its voice's name, so a voice named "tempo" would turn its rows into tempo
// lines.
const std::set<std::string> kKeywords = {"tempo", "steps", "beats", "peak", "voice", "pattern", "section", "song"};

bool plainName(const std::string& name) {
    // all_of is true for an empty string, so that case needs its own test. Names can't hold '*' or
    // '~', which readUse and rowSteps give a meaning of their own.
    if (name.empty() || name == "~") return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

std::string checkedName(const TextLine& line, size_t index, const char* what) {
    if (line.words.size() <= index) throw LineError(line.number, std::string(what) + " needs a name");
    const std::string& name = line.words[index];
    if (!plainName(name)) throw LineError(line.number, std::string(what) + " name '" + name + "' must use a-z A-Z 0-9 _ -");
    if (kKeywords.count(name)) throw LineError(line.number, std::string(what) + " name '" + name + "' is a keyword");
    return name;
}

// "C4", "D#4", "Bb3": a MIDI note number, or -1 when the word is not a note name.
int noteNumber(const std::string& word) {
    // Semitones above C, because octave numbers change at C and not at A.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') return -1;
    int semitone = kSemitone[word[0] - 'A'];
    size_t i = 1;
    if (word[i] == '#')
        ++semitone, ++i;
    else if (word[i] == 'b')
        --semitone, ++i;
    // Exactly one digit must be left. The length is tested first, so "C#" stops here without
    // looking for a digit past its end.
    if (i + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return -1;
    // Bb3 is 11 - 1 = 10 in its octave, so (3 + 1) * 12 + 10 = 58. The lowest result is Cb0 = 11,
    // which leaves -1 free to mean no note.
    return (word[i] - '0' + 1) * 12 + semitone;
}

// Appends to what the pattern already holds: a 'pattern' line starts after its name at word 2, a
// line that goes on with it at word 0.
void readSteps(const TextLine& line, size_t first, Pattern& pattern) {
    for (size_t i = first; i < line.words.size(); ++i) {
        const std::string& w = line.words[i];
        Step step;
        if (w == "|") {
            // "| ... |" on one line and "| ... |" on the next: the two bar lines are one.
            if (pattern.bars.empty() || pattern.bars.back().step != pattern.steps.size())
                pattern.bars.push_back({pattern.steps.size(), line.number});
            continue;
        }
        if (w == ".")
            step.kind = Step::Rest;
        else if (w == "-")
            step.kind = Step::Hold;
        else if (w == "x" || w == "X") {
            step.kind = Step::Note;
            // A hit carries no pitch here; collectNotes fills in the hitNote of the voice that
            // plays it, so one pattern can serve several voices.
            step.hit = true;
            step.level = w == "X" ? 1.0 : 0.6;
        } else if (int midi = noteNumber(w); midi >= 0) {
            step.kind = Step::Note;
            step.midi = midi;
        } else {
            throw LineError(line.number, "'" + w + "' is not a note (C4, D#4, Bb3), '.', '-', 'x', 'X' or '|'");
        }
        pattern.steps.push_back(step);
    }
}

// "riff*4" becomes the name riff and 4 times, a bare "riff" once. Whether riff exists is left to
// check.
Use readUse(const std::string& word, int line) {
    Use use{word, 1, line};
    if (auto star = word.find('*'); star != std::string::npos) {
        use.name = word.substr(0, star);
        const std::string what = "the repeat count of '" + use.name + "'";
        double times = readNumber(word.substr(star + 1), 1, 999, what, line);
        // 2.5 becomes 2 when cast and no longer matches, so it is refused. The range up to 999
        // keeps the cast within an int.
        if (times != static_cast<int>(times)) throw LineError(line, what + " must be a whole number");
        use.times = static_cast<int>(times);
    }
    if (use.name.empty()) throw LineError(line, "'" + word + "' names nothing");
    return use;
}

void readVoice(const TextLine& line, Score& score) {
    Voice v;
    v.name = checkedName(line, 1, "voice");
    // renderNote mixes this line number into its noise seed, so moving a voice to another line
    // changes its noise samples.
    v.line = line.number;
    // Keys may come in any order, keys left out keep the defaults of Voice, and a repeated key
    // overwrites the earlier value.
    for (size_t i = 2; i < line.words.size(); ++i) {
        std::string key, value;
        splitKeyValue(line.words[i], line.number, key, value);
        // Captures key and value by reference, so it reads the current word and names its key in
        // the error. The low ends above zero for decay and sweeptime matter: the envelope and
        // pitch in Sequencer.cpp divide by them.
        auto number = [&](double low, double high) { return readNumber(value, low, high, key, line.number); };
        if (key == "wave") {
            if (!waveFromName(value, v.wave)) throw LineError(line.number, "unknown wave '" + value + "'");
        } else if (key == "volume")
            v.volume = number(0, 1);
        else if (key == "duty")
            v.duty = number(0.01, 0.99);
        else if (key == "attack")
            v.attack = number(0, 10);
        else if (key == "decay")
            v.decay = number(0.001, 100);
        else if (key == "sustain")
            v.sustain = number(0, 1);
        else if (key == "release")
            v.release = number(0, 10);
        else if (key == "noise")
            v.noise = number(0, 1);
        else if (key == "lowpass")
            v.lowpass = number(0, 11000);
        else if (key == "highpass")
            v.highpass = number(0, 11000);
        else if (key == "sweep")
            v.sweep = number(-48, 48);
        else if (key == "sweeptime")
            v.sweepTime = number(0.001, 10);
        else if (key == "vibrato")
            v.vibrato = number(0, 12);
        else if (key == "rate")
            v.vibratoRate = number(0, 30);
        else if (key == "note") {
            v.hitNote = noteNumber(value);
            if (v.hitNote < 0) throw LineError(line.number, "note must be a note name such as A1, got '" + value + "'");
        } else
            throw LineError(line.number, "unknown voice key '" + key + "'");
    }
    if (score.voice(v.name)) throw LineError(line.number, "voice '" + v.name + "' is defined twice");
    score.voices.push_back(v);
}

int singleNumber(const TextLine& line, double low, double high) {
    if (line.words.size() != 2) throw LineError(line.number, "'" + line.words[0] + "' takes one number");
    double v = readNumber(line.words[1], low, high, line.words[0], line.number);
    if (v != static_cast<int>(v)) throw LineError(line.number, line.words[0] + " must be a whole number");
    return static_cast<int>(v);
}

// Counts a row's steps without building them. With 16 steps to a bar, "~ riff*2" with a riff of 32
// steps gives 16 + 2 * 32 = 80. An unknown pattern throws here, which makes this the name check
// for patterns.
size_t rowSteps(const Score& score, const Row& row) {
    size_t steps = 0;
    for (const Use& use : row.uses) {
        size_t one = 0;
        if (use.name == "~")
            one = static_cast<size_t>(score.stepsPerBar());
        else if (const Pattern* p = score.pattern(use.name))
            one = p->steps.size();
        else
            throw LineError(use.line, "no pattern '" + use.name + "'");
        steps += one * static_cast<size_t>(use.times);
    }
    return steps;
}

void check(const Score& score, int lastLine) {
    if (score.song.empty()) throw LineError(lastLine, "no 'song' line naming the sections to play");
    for (const Pattern& p : score.patterns) {
        if (p.steps.empty()) throw LineError(p.line, "pattern '" + p.name + "' has no steps");
        // Measures only between two bar lines, so steps before the first or after the last may be
        // any number, and a pattern without bar lines any length. With 16 steps to a bar, bar
        // lines at 0 and 15 give 15, and the fault is reported at the second.
        for (size_t i = 1; i < p.bars.size(); ++i) {
            size_t length = p.bars[i].step - p.bars[i - 1].step;
            if (length != static_cast<size_t>(score.stepsPerBar()))
                throw LineError(p.bars[i].line, "a bar of pattern '" + p.name + "' has " + std::to_string(length) +
                                                    " steps, not " + std::to_string(score.stepsPerBar()));
        }
    }
    for (const Section& s : score.sections) {
        if (s.rows.empty()) throw LineError(s.line, "section '" + s.name + "' has no rows (VOICE PATTERN ...)");
        size_t first = rowSteps(score, s.rows[0]);
        for (const Row& row : s.rows) {
            if (!score.voice(row.voice)) throw LineError(row.line, "no voice '" + row.voice + "'");
            if (row.uses.empty()) throw LineError(row.line, "the row of '" + row.voice + "' plays no pattern");
            size_t steps = rowSteps(score, row);
            if (steps != first)
                throw LineError(row.line, "the row of '" + row.voice + "' is " + std::to_string(steps) +
                                              " steps long, the section's first row " + std::to_string(first));
        }
    }
    double seconds = 0;
    for (const Use& use : score.song) {
        const Section* s = score.section(use.name);
        if (!s) throw LineError(use.line, "no section '" + use.name + "'");
        // 64 steps at tempo 120 with 4 steps to a beat last 64 * 60 / (120 * 4) = 8 seconds.
        seconds += static_cast<double>(rowSteps(score, s->rows[0])) * use.times * 60 / (score.tempo * score.stepsPerBeat);
    }
    if (seconds > 600)
        throw LineError(score.songLine, "the song lasts " + std::to_string(static_cast<int>(seconds)) + " s; 600 at most");
}

}  // namespace

// The pointer leads into the voices vector, so it may dangle once another voice is added.
const Voice* Score::voice(const std::string& name) const {
    for (const Voice& v : voices)
        if (v.name == name) return &v;
    return nullptr;
}
// Sequencer.cpp uses the result without a null test, relying on check having refused unknown
// names.
const Pattern* Score::pattern(const std::string& name) const {
    for (const Pattern& p : patterns)
        if (p.name == name) return &p;
    return nullptr;
}
const Section* Score::section(const std::string& name) const {
    for (const Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

Score readScore(std::istream& in) {
    Score score;
    enum class Open { Nothing, Pattern, Section } open = Open::Nothing;
    int lastLine = 0;
    for (const TextLine& line : readTextLines(in)) {
        lastLine = line.number;
        const std::string& word = line.words[0];
        if (word == "|") {
            if (open != Open::Pattern)
                throw LineError(line.number, "a line starting with '|' goes on with a pattern, but none is open");
            readSteps(line, 0, score.patterns.back());
            continue;
        }
        if (!kKeywords.count(word)) {
            if (open != Open::Section) throw LineError(line.number, "unknown line '" + word + "'");
            Row row{word, line.number, {}};
            for (size_t i = 1; i < line.words.size(); ++i) row.uses.push_back(readUse(line.words[i], line.number));
            score.sections.back().rows.push_back(row);
            continue;
        }
        // Only keyword lines get here, and each closes what was open. The 'pattern' and 'section'
        // branches open theirs again once it has been stored.
        open = Open::Nothing;
        if (word == "tempo")
            score.tempo = singleNumber(line, 40, 300);
        else if (word == "steps")
            score.stepsPerBeat = singleNumber(line, 1, 16);
        else if (word == "beats")
            score.beatsPerBar = singleNumber(line, 1, 16);
        else if (word == "peak") {
            if (line.words.size() != 2) throw LineError(line.number, "'peak' takes one number");
            score.peak = readNumber(line.words[1], 0.05, 1, "peak", line.number);
        } else if (word == "voice")
            readVoice(line, score);
        else if (word == "pattern") {
            Pattern p{checkedName(line, 1, "pattern"), line.number, {}, {}};
            if (score.pattern(p.name)) throw LineError(line.number, "pattern '" + p.name + "' is defined twice");
            readSteps(line, 2, p);
            score.patterns.push_back(p);
            open = Open::Pattern;
        } else if (word == "section") {
            Section s{checkedName(line, 1, "section"), line.number, {}};
            if (line.words.size() > 2) throw LineError(line.number, "its rows go on the lines below 'section " + s.name + "'");
            if (score.section(s.name)) throw LineError(line.number, "section '" + s.name + "' is defined twice");
            score.sections.push_back(s);
            open = Open::Section;
        } else if (word == "song") {
            if (!score.song.empty()) throw LineError(line.number, "only one 'song' line");
            for (size_t i = 1; i < line.words.size(); ++i) score.song.push_back(readUse(line.words[i], line.number));
            score.songLine = line.number;
            if (score.song.empty()) throw LineError(line.number, "'song' names no section");
        }
    }
    check(score, lastLine);
    return score;
}
