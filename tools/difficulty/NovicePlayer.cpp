#include "tools/difficulty/NovicePlayer.h"

#include <algorithm>
#include <cmath>

namespace difficulty {

NovicePlayer::NovicePlayer(uint64_t seed, NoviceHabits habits)
    : habits_(habits), random_(static_cast<std::mt19937::result_type>(seed * 2654435761u + 97)) {
    lagFrames_ = static_cast<int>(std::lround(habits_.reaction / kFrame));
}

int NovicePlayer::toward(float goal, float x) {
    if (std::fabs(goal - x) < 0.5f) return (flip_ = -flip_);
    return goal > x ? 1 : -1;
}

void NovicePlayer::newTarget(const Sight& s) {
    target_ = pickTarget(s);
    if (!target_.found) return;
    // Where he believes the ledge ends, not where it does.
    const float error = draw(-habits_.edgeError, habits_.edgeError);
    target_.x += error;
    target_.approach += error;
}

// What he would press on seeing `s` (a moment that is already past).
int NovicePlayer::decide(const Sight& s) {
    const vs::Vec2 p = s.knight;
    const float feet = p.y - kFeet;
    if (enemyBelow(s, 1.5f, 6.0f)) return p.x > 0 ? -1 : 1;
    // Standing on the target, or on something above it that he came down on instead.
    const bool landed = s.grounded && feet > target_.top - 0.6f;
    const bool lost = target_.top < feet - 3.0f || target_.top > s.viewTop;
    if (!target_.found || landed || lost) newTarget(s);
    if (!target_.found) return s.grounded || s.velocity.y < 0 ? toward(0, p.x) : 0;
    const bool above = feet > target_.top + 0.2f;
    const float goal = above ? target_.x : target_.approach;
    if (above && std::fabs(target_.x - p.x) < 0.8f) return 0;
    // He does not wait for the top of a hop: below the ledge, every tap he can make goes in.
    if (s.grounded || feet < target_.top + 1.0f) return toward(goal, p.x);
    return 0;
}

int NovicePlayer::hold(const Sight& now) {
    clock_ += kFrame;
    seen_.push_back(now);
    const size_t keep = static_cast<size_t>(std::lround((habits_.reaction + habits_.reactionJitter) / kFrame)) + 2;
    while (seen_.size() > keep) seen_.pop_front();
    if (held_ != 0) {
        if (clock_ < releaseAt_) return held_;
        held_ = 0;
    }
    if (clock_ < nextTapAt_) return 0;
    // He acts on what he saw a reaction time ago.
    const size_t lag = std::min(static_cast<size_t>(std::max(lagFrames_, 0)), seen_.size() - 1);
    const int side = decide(seen_[seen_.size() - 1 - lag]);
    if (side == 0) return 0;
    held_ = side;
    releaseAt_ = clock_ + draw(habits_.tapHoldMin, habits_.tapHoldMax);
    nextTapAt_ = clock_ + draw(habits_.tapGapMin, habits_.tapGapMax);
    const float reaction = habits_.reaction + draw(-habits_.reactionJitter, habits_.reactionJitter);
    lagFrames_ = static_cast<int>(std::lround(reaction / kFrame));
    return held_;
}

}  // namespace difficulty
