/*
 * Plays a checked Score into samples. mixScore walks the song and lets collectNotes list the notes
 * of each row, timed in steps from the start of the song; it then turns steps into sample
 * positions, and renderNote adds each note to one shared buffer. renderScore scales that buffer to
 * the peak. Names are looked up without a null test, so the score must have passed the checks of
 * readScore.
 */
#include "Sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortestEdge = 0.002;  // seconds: a faster fade in or out clicks
constexpr double kVibratoFadeIn = 0.2;   // seconds: a held note starts plain, then sings

struct NoteEvent {
    const Voice* voice = nullptr;
    size_t startStep = 0;
    size_t steps = 0;
    int midi = 0;
    double level = 1;
};

// Rises in a straight line to 1, then falls towards sustain. After one decay time about 37% of the
// gap is left: a sustain of 0.5 gives 0.5 + 0.5 * 0.37 = 0.68.
double heldLevel(const Voice& v, double attack, double t) {
    if (t < attack) return t / attack;
    return v.sustain + (1 - v.sustain) * std::exp(-(t - attack) / v.decay);
}

void renderNote(const NoteEvent& note, long start, long gateEnd, std::vector<double>& mix, int sampleRate) {
    const Voice& v = *note.voice;
    const long total = static_cast<long>(mix.size());
    const long shortest = std::max(1L, std::lround(kShortestEdge * sampleRate));
    long release = std::max(shortest, std::lround(v.release * sampleRate));
    long gate = gateEnd - start;
    if (start + gate + release > total) {  // the loop's last note: its release must fit before the end
        // With 1000 samples in all, a start at 900 and a release of 44, room is 100 and the gate
        // shrinks to 56.
        long room = total - start;
        release = std::min(release, room);
        gate = room - release;
    }
    const double attack = std::max(kShortestEdge, v.attack);
    // The release fades from here, so a note let go during its attack doesn't jump to full level
    // first.
    const double gateLevel = heldLevel(v, attack, static_cast<double>(gate) / sampleRate);
    // Each note has its own noise, seeded by where it plays: the same bytes on every run.
    WhiteNoise white{0x9e3779b9u ^ static_cast<uint32_t>(note.startStep * 2654435761u) ^ static_cast<uint32_t>(v.line * 40503)};
    Lowpass lowpass(v.lowpass, sampleRate);
    Highpass highpass(v.highpass, sampleRate);
    double cycles = 0;
    const long length = gate + release;
    for (long i = 0; i < length && start + i < total; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // The last sample of the release has i = length - 1 and is exactly 0.
        double env =
            i < gate ? heldLevel(v, attack, t) : gateLevel * static_cast<double>(length - 1 - i) / static_cast<double>(release);
        double pitch = note.midi + v.sweep * std::exp(-t / v.sweepTime) +
                       v.vibrato * std::min(1.0, t / kVibratoFadeIn) * std::sin(2 * kPi * v.vibratoRate * t);
        double tone = waveSample(v.wave, cycles, v.duty, t);
        // Adding up the phase sample by sample keeps the wave unbroken while sweep and vibrato
        // change the pitch.
        cycles += noteHz(pitch) / sampleRate;
        double noiseShare = v.wave == Wave::Noise ? 1.0 : v.noise;
        double sample = tone * (1 - noiseShare) + white.next() * noiseShare;
        sample = highpass.run(lowpass.run(sample));
        mix[static_cast<size_t>(start + i)] += sample * env * v.volume * note.level;
    }
}

std::vector<Step> rowSteps(const Score& score, const Row& row) {
    std::vector<Step> steps;
    for (const Use& use : row.uses)
        for (int n = 0; n < use.times; ++n) {
            if (use.name == "~") {
                steps.insert(steps.end(), static_cast<size_t>(score.stepsPerBar()), Step{});
            } else {
                const std::vector<Step>& p = score.pattern(use.name)->steps;
                steps.insert(steps.end(), p.begin(), p.end());
            }
        }
    return steps;
}

// A note lasts from its step through the '-' steps after it; a hold with no note before is a rest.
void collectNotes(const Score& score, const Row& row, size_t offset, std::vector<NoteEvent>& notes) {
    const Voice* voice = score.voice(row.voice);
    bool open = false;
    // The row is joined first, so a '-' that opens a pattern extends a note from the pattern
    // before it, but not one from an earlier section.
    std::vector<Step> steps = rowSteps(score, row);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.kind == Step::Note) {
            notes.push_back({voice, offset + i, 1, s.hit ? voice->hitNote : s.midi, s.level});
            open = true;
        } else if (s.kind == Step::Hold && open) {
            ++notes.back().steps;
        } else {
            open = false;
        }
    }
}

}  // namespace

std::vector<double> mixScore(const Score& score, int sampleRate) {
    std::vector<NoteEvent> notes;
    size_t step = 0;
    for (const Use& use : score.song) {
        const Section& section = *score.section(use.name);
        for (int n = 0; n < use.times; ++n) {
            for (const Row& row : section.rows) collectNotes(score, row, step, notes);
            // Rows play together, so time moves on by the length of one; check made them equal.
            step += rowSteps(score, section.rows[0]).size();
        }
    }
    const double samplesPerStep = sampleRate * 60.0 / (score.tempo * score.stepsPerBeat);
    // Rounds from the song's start, so errors don't add up: at 2756.25 samples a step, step 4
    // falls on 11025, where four rounded steps would give 11024.
    auto at = [&](size_t s) { return std::lround(static_cast<double>(s) * samplesPerStep); };
    std::vector<double> mix(static_cast<size_t>(at(step)));
    for (const NoteEvent& note : notes) renderNote(note, at(note.startStep), at(note.startStep + note.steps), mix, sampleRate);
    return mix;
}

std::vector<float> renderScore(const Score& score, int sampleRate) {
    const std::vector<double> mix = mixScore(score, sampleRate);

    double loudest = 0;
    for (double s : mix) loudest = std::max(loudest, std::fabs(s));
    // A silent mix gets a gain of 0 instead of a division by zero.
    const double gain = loudest > 0 ? score.peak / loudest : 0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
    return out;
}
