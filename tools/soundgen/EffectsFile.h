#pragma once
#include <istream>
#include <string>
#include <vector>

#include "Synth.h"

// The sounds of tools/sounds/sounds.txt, each with its layers, in file order.
struct Effect {
    std::string name;
    std::vector<SoundSpec> layers;
};

// Throws LineError on the first malformed line.
std::vector<Effect> readEffects(std::istream& in);
