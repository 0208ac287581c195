#include "Synth.h"

#include <cmath>
#include <cstdint>

std::vector<float> synthesize(const SoundSpec& spec, int sampleRate) {
    const double pi = 3.14159265358979323846;
    size_t n = static_cast<size_t>(spec.seconds * static_cast<float>(sampleRate));
    std::vector<float> out(n);
    double phase = 0;
    uint32_t seed = 0x9e3779b9u;  // a fixed seed: the same file every time
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double k = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        // An exponential glide sounds even to the ear.
        double hz = spec.startHz * std::pow(spec.endHz / spec.startHz, k);
        phase += hz / sampleRate;
        phase -= std::floor(phase);
        double tone = 0;
        if (spec.wave == "sine") tone = std::sin(2 * pi * phase);
        else if (spec.wave == "saw") tone = 2 * phase - 1;
        else if (spec.wave == "noise") tone = 0;
        else tone = phase < 0.5 ? 1 : -1;
        seed = seed * 1664525u + 1013904223u;
        double white = static_cast<double>(seed >> 8) / static_cast<double>(1 << 24) * 2 - 1;
        double noiseShare = spec.wave == "noise" ? 1.0 : spec.noise;
        double sample = tone * (1 - noiseShare) + white * noiseShare;
        double env = t < spec.attack ? t / spec.attack : std::exp(-(t - spec.attack) / std::max(1e-4f, spec.decay));
        out[i] = static_cast<float>(sample * env * spec.volume);
    }
    return out;
}
