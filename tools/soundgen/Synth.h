#pragma once
#include <string>
#include <vector>

// One sound described by a few numbers, read from a line of tools/sounds/sounds.txt:
//   NAME seconds=0.18 wave=noise|square|sine|saw start=880 end=110 attack=0.002 decay=0.15
//        volume=0.6 noise=0.3
struct SoundSpec {
    std::string name;
    float seconds = 0.2f;
    std::string wave = "square";
    float startHz = 440, endHz = 440;  // the pitch glides from start to end
    float attack = 0.005f, decay = 0.2f;
    float volume = 0.5f;
    float noise = 0;  // share of white noise mixed in
};

std::vector<float> synthesize(const SoundSpec& spec, int sampleRate);
