#include "Dsp.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
double fraction(double x) { return x - std::floor(x); }
}  // namespace

bool waveFromName(const std::string& name, Wave& out) {
    static const struct {
        const char* name;
        Wave wave;
    } kWaves[] = {{"square", Wave::Square}, {"triangle", Wave::Triangle}, {"sine", Wave::Sine},
                  {"saw", Wave::Saw},       {"noise", Wave::Noise},       {"bell", Wave::Bell}};
    for (const auto& w : kWaves)
        if (name == w.name) {
            out = w.wave;
            return true;
        }
    return false;
}

double waveSample(Wave wave, double cycles, double duty, double seconds) {
    double phase = fraction(cycles);
    switch (wave) {
        case Wave::Square:
            // High for `duty` of the cycle; the two levels are weighted so the mean is zero.
            return phase < duty ? 2 * (1 - duty) : -2 * duty;
        case Wave::Triangle: return 1 - 4 * std::fabs(fraction(phase + 0.25) - 0.5);
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Saw: return 2 * fraction(phase + 0.5) - 1;
        case Wave::Noise: return 0;
        case Wave::Bell: {
            // Partials of a small struck bell: the upper ones fade first, leaving a soft hum. Two
            // are enough, and keep bells up to B6 below the 11 kHz limit of a 22 kHz file.
            double s = std::sin(2 * kPi * phase);
            s += 0.45 * std::exp(-seconds * 9) * std::sin(2 * kPi * fraction(cycles * 2.76));
            s += 0.25 * std::exp(-seconds * 16) * std::sin(2 * kPi * fraction(cycles * 5.40));
            return s / 1.3;
        }
    }
    return 0;
}

double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

double WhiteNoise::next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1 << 24) * 2 - 1;
}

Lowpass::Lowpass(double hz, int sampleRate) {
    if (hz > 0) a = 1 - std::exp(-2 * kPi * hz / sampleRate);
}

double Lowpass::run(double x) { return y += a * (x - y); }

Highpass::Highpass(double hz, int sampleRate) : on(hz > 0) {
    if (on) a = std::exp(-2 * kPi * hz / sampleRate);
}

double Highpass::run(double x) {
    if (!on) return x;
    y = a * (y + x - x1);
    x1 = x;
    return y;
}
