#pragma once
#include <cstdint>

namespace vs {

// The engine's one random source, seedable so that a run can be repeated exactly.
// Its draws are its own arithmetic, so they are the same on every compiler and library.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    // The seed of the level's source beside a run's seed: unrelated to it, the same everywhere.
    static uint64_t levelSeed(uint64_t seed) { return seed ^ 0x6C6576656C2D7376ull; }
    void setSeed(uint64_t seed);
    uint64_t next();
    // A whole number from lo up to hi - 1 (the upper bound is excluded); lo when hi <= lo.
    int range(int lo, int hi);
    // A real number from lo to hi, both included.
    float range(float lo, float hi);
    float value();  // from 0 to 1, both included
    // The whole state, so that a recorded run can go on from exactly where it was.
    struct State {
        uint64_t a = 0, b = 0;
    };
    State state() const { return {state_[0], state_[1]}; }
    void setState(State s) {
        state_[0] = s.a;
        state_[1] = s.b;
    }

private:
    uint64_t state_[2] = {0, 0};
};

}  // namespace vs
