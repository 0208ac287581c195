/*
 * Expands a seed into two words of state and shapes each 64-bit draw into a bounded number; each
 * next() advances that state, so results depend on the order of calls.
 */
#include "engine/core/Random.h"

namespace vs {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(uint64_t seed) {
    state_[0] = splitmix(seed);
    state_[1] = splitmix(seed);
}

// xoroshiro128+
uint64_t Random::next() {
    uint64_t s0 = state_[0], s1 = state_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state_[1] = (s1 << 37) | (s1 >> 27);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widening before subtracting avoids int overflow; range(-2, 3) has span 5 and yields -2 to 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(next() % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace vs
