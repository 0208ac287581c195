#pragma once
#include <cstdint>
#include <string>

// Building blocks shared by the sound effects and the music: wave shapes, noise, one-pole filters.

enum class Wave { Square, Triangle, Sine, Saw, Noise, Bell };

// "square", "triangle", "sine", "saw", "noise" or "bell"; false for any other name.
bool waveFromName(const std::string& name, Wave& out);

// The wave at `cycles` (whole cycles since the sound began). Every shape is 0 at the start and
// has no DC offset, so a note fading in from silence never clicks. Noise reads as 0 here: it is
// mixed in separately. Bell is a sine with inharmonic partials that die away faster (`seconds`
// since the note began).
double waveSample(Wave wave, double cycles, double duty, double seconds);

// A MIDI note number (A4 = 69) as a frequency.
double noteHz(double midi);

// White noise from a fixed seed: the same file every time.
struct WhiteNoise {
    uint32_t state = 0x9e3779b9u;
    double next();  // -1..1
};

// A gentle 6 dB/octave filter; 0 Hz leaves the sound untouched.
struct Lowpass {
    Lowpass(double hz, int sampleRate);
    double run(double x);
    double a = 1, y = 0;
};

struct Highpass {
    Highpass(double hz, int sampleRate);
    double run(double x);
    double a = 1, x1 = 0, y = 0;
    bool on = false;
};
