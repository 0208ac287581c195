/*
 * Renders each effect layer sample by sample through wave, noise, sample hold, filters and
 * envelope, then sums the layers at their delays. The sum is not scaled here, so overlapping
 * layers can exceed 1.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEndFadeSeconds = 0.004;  // a sound cut off mid-wave would click
}

std::vector<float> synthesize(const SoundSpec& spec, int sampleRate) {
    size_t n = static_cast<size_t>(std::lround(spec.seconds * sampleRate));
    std::vector<float> out(n);
    double cycles = 0;
    WhiteNoise white;
    Lowpass lowpass(spec.lowpass, sampleRate);
    Highpass highpass(spec.highpass, sampleRate);
    const size_t fade = std::max<size_t>(1, static_cast<size_t>(kEndFadeSeconds * sampleRate));
    double held = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // Runs from 0 on the first sample to 1 on the last, so a glide from 880 to 220 Hz passes
        // 440 at k = 0.5. A lone sample takes 0, as n - 1 would be a zero divisor.
        double k = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        // An exponential glide sounds even to the ear.
        double hz = spec.startHz * std::pow(spec.endHz / spec.startHz, k);
        double tone = waveSample(spec.wave, cycles, spec.duty, t);
        cycles += hz / sampleRate;
        double noiseShare = spec.wave == Wave::Noise ? 1.0 : spec.noise;
        double sample = tone * (1 - noiseShare) + white.next() * noiseShare;
        // With crush 3, samples 0 to 2 all repeat sample 0. crush must be at least 1, since a
        // modulo by 0 is undefined.
        if (i % static_cast<size_t>(spec.crush) == 0) held = sample;
        sample = highpass.run(lowpass.run(held));
        double env = t < spec.attack ? t / spec.attack : std::exp(-(t - spec.attack) / std::max(1e-4f, spec.decay));
        // Brings the last `fade` samples down to exactly 0: a fade of 88 starts at 87/88.
        if (n - i <= fade) env *= static_cast<double>(n - 1 - i) / static_cast<double>(fade);
        out[i] = static_cast<float>(sample * env * spec.volume);
    }
    return out;
}

std::vector<float> mixLayers(const std::vector<SoundSpec>& layers, int sampleRate) {
    std::vector<float> out;
    for (const SoundSpec& layer : layers) {
        std::vector<float> part = synthesize(layer, sampleRate);
        size_t offset = static_cast<size_t>(std::lround(layer.delay * sampleRate));
        if (out.size() < offset + part.size()) out.resize(offset + part.size());
        for (size_t i = 0; i < part.size(); ++i) out[offset + i] += part[i];
    }
    return out;
}
