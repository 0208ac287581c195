#pragma once
#include <string>
#include <vector>

#include "Dsp.h"

// One layer of a sound effect, read from a line of tools/sounds/sounds.txt:
//   NAME wave=square start=880 end=110 seconds=0.18 attack=0.002 decay=0.15 volume=0.6 noise=0.3
//        duty=0.5 lowpass=0 highpass=0 crush=1 delay=0
// Lines that share a NAME are layers of one sound, each starting `delay` seconds in.
struct SoundSpec {
    std::string name;
    Wave wave = Wave::Square;
    float seconds = 0.2f;
    float startHz = 440, endHz = 440;  // the pitch glides from start to end
    float attack = 0.005f, decay = 0.2f;
    float volume = 0.5f;
    float noise = 0;     // share of white noise mixed in
    float duty = 0.5f;   // of the square wave
    float lowpass = 0;   // Hz; 0 = off
    float highpass = 0;  // Hz; 0 = off
    int crush = 1;       // holds every sample this many times: a gritty, lo-fi edge
    float delay = 0;     // seconds before this layer starts
};

std::vector<float> synthesize(const SoundSpec& spec, int sampleRate);

// The layers of one sound added together, each at its delay.
std::vector<float> mixLayers(const std::vector<SoundSpec>& layers, int sampleRate);
