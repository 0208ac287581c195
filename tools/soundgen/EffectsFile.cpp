/*
 * Parses sound definitions, one layer to a line: the first word names the sound and the other
 * words are settings checked against a range. Each line becomes a SoundSpec, and layers with the
 * same name are gathered into one effect. The first bad line throws, so a caller gets the whole
 * list or nothing.
 */
#include "EffectsFile.h"

#include <algorithm>
#include <cctype>

#include "TextLines.h"

namespace {
// The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be. An
// empty name fails as well.
bool plainName(const std::string& name) {
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return !name.empty();
}

SoundSpec readLayer(const TextLine& line) {
    SoundSpec spec;
    spec.name = line.words[0];
    if (!plainName(spec.name)) throw LineError(line.number, "sound name '" + spec.name + "' must use a-z A-Z 0-9 _ -");
    // Keys may come in any order; a key given twice keeps its last value, and one left out keeps
    // the SoundSpec default.
    for (size_t i = 1; i < line.words.size(); ++i) {
        std::string key, value;
        splitKeyValue(line.words[i], line.number, key, value);
        // Reads the current value within low to high, naming the key and line for the error.
        auto number = [&](double low, double high) { return static_cast<float>(readNumber(value, low, high, key, line.number)); };
        if (key == "wave") {
            if (!waveFromName(value, spec.wave)) throw LineError(line.number, "unknown wave '" + value + "'");
        } else if (key == "seconds")
            spec.seconds = number(0.001, 10);
        else if (key == "start")
            spec.startHz = number(1, 11000);
        else if (key == "end")
            spec.endHz = number(1, 11000);
        else if (key == "attack")
            spec.attack = number(0, 10);
        else if (key == "decay")
            spec.decay = number(0.0001, 100);
        else if (key == "volume")
            spec.volume = number(0, 1);
        else if (key == "noise")
            spec.noise = number(0, 1);
        else if (key == "duty")
            spec.duty = number(0.01, 0.99);
        else if (key == "lowpass")
            spec.lowpass = number(0, 11000);
        else if (key == "highpass")
            spec.highpass = number(0, 11000);
        else if (key == "crush")
            spec.crush = static_cast<int>(number(1, 64));
        else if (key == "delay")
            spec.delay = number(0, 10);
        else
            throw LineError(line.number, "unknown key '" + key + "'");
    }
    return spec;
}
}  // namespace

std::vector<Effect> readEffects(std::istream& in) {
    std::vector<Effect> effects;
    for (const TextLine& line : readTextLines(in)) {
        SoundSpec layer = readLayer(line);
        // Layers of a sound need not be adjacent: lines named a, b, a give effect a with two
        // layers, then b with one.
        auto same = std::find_if(effects.begin(), effects.end(), [&](const Effect& e) { return e.name == layer.name; });
        if (same != effects.end())
            same->layers.push_back(layer);
        else
            effects.push_back({layer.name, {layer}});
    }
    return effects;
}
