#pragma once
// A player like a newcomer: sees only the picture, reacts a quarter of a second late with some
// jitter, taps (never holds) at human intervals whether or not the gun is ready, misjudges where
// a ledge ends by up to a tile, shoots at the enemies it sees below it and never pauses to think.
#include <deque>
#include <random>

#include "tools/difficulty/Ledges.h"

namespace difficulty {

struct NoviceHabits {
    float reaction = 0.25f;        // seconds from seeing to pressing
    float reactionJitter = 0.08f;  // ± this much, drawn for every tap
    float tapGapMin = 0.15f;       // seconds between two taps' starts, at the least
    float tapGapMax = 0.45f;
    float tapHoldMin = 0.06f;  // how long a tap keeps the key down
    float tapHoldMax = 0.14f;
    float edgeError = 1.0f;  // tiles a ledge's end is misjudged by, at most
    float reading = 1.5f;    // seconds spent reading a shop's offer
};

class NovicePlayer : public Player {
public:
    explicit NovicePlayer(uint64_t seed, NoviceHabits habits = {});
    int hold(const Sight& now) override;
    bool seesOnlyTheScreen() const override { return true; }
    float readingSeconds() const override { return habits_.reading; }

private:
    int decide(const Sight& s);
    int toward(float goal, float x);
    float draw(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    void newTarget(const Sight& s);

    NoviceHabits habits_;
    std::mt19937 random_;
    std::deque<Sight> seen_;  // the last moments, newest last: decisions read an older one
    float clock_ = 0;
    float nextTapAt_ = 0;
    float releaseAt_ = 0;
    int held_ = 0;
    int lagFrames_ = 15;
    Target target_;
    int flip_ = 1;
};

}  // namespace difficulty
