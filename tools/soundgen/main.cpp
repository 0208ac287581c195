// Synthesises the game's sound effects from tools/sounds/sounds.txt into assets/audio/.
//   vaultspire-sound tools/sounds assets/audio
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Synth.h"
#include "Wav.h"

namespace {
bool readSpec(const std::string& line, SoundSpec& spec, std::string& error) {
    std::istringstream in(line);
    in >> spec.name;
    std::string pair;
    while (in >> pair) {
        auto eq = pair.find('=');
        if (eq == std::string::npos) {
            error = "expected key=value, got '" + pair + "'";
            return false;
        }
        std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        try {
            if (key == "wave") spec.wave = value;
            else if (key == "seconds") spec.seconds = std::stof(value);
            else if (key == "start") spec.startHz = std::stof(value);
            else if (key == "end") spec.endHz = std::stof(value);
            else if (key == "attack") spec.attack = std::stof(value);
            else if (key == "decay") spec.decay = std::stof(value);
            else if (key == "volume") spec.volume = std::stof(value);
            else if (key == "noise") spec.noise = std::stof(value);
            else {
                error = "unknown key '" + key + "'";
                return false;
            }
        } catch (...) {
            error = "bad number in '" + pair + "'";
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vaultspire-sound SOUNDS_DIR ASSETS_AUDIO_DIR\n");
        return 2;
    }
    std::string specFile = std::string(argv[1]) + "/sounds.txt";
    std::ifstream in(specFile);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", specFile.c_str());
        return 2;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        SoundSpec spec;
        std::string error;
        if (!readSpec(line, spec, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", specFile.c_str(), lineNumber, error.c_str());
            return 2;
        }
        std::string out = std::string(argv[2]) + "/" + spec.name + ".wav";
        if (!writeWav(out, synthesize(spec, 22050), 22050)) {
            std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
