#include "tools/difficulty/SkilledPlayer.h"

#include <cmath>

namespace difficulty {

int SkilledPlayer::toward(float goal, float x) {
    if (std::fabs(goal - x) < 0.5f) return (flip_ = -flip_);
    return goal > x ? 1 : -1;
}

int SkilledPlayer::hold(const Sight& s) {
    if (s.shotTimer > 0 || s.bullets <= 0) return 0;
    const vs::Vec2 p = s.knight;
    const float feet = p.y - kFeet;
    // Pellets fall straight down: fire toward the middle with an enemy under him.
    if (enemyBelow(s, 1.2f, 5.0f)) return p.x > 0 ? -1 : 1;
    // Standing on the target, or on something above it that he came down on instead.
    const bool landed = s.grounded && feet > target_.top - 0.4f;
    if (!target_.found || landed || target_.top < feet - 3.0f) target_ = pickTarget(s);
    if (!target_.found) return s.grounded || s.velocity.y < 0 ? toward(0, p.x) : 0;
    const bool above = feet > target_.top + 0.2f;
    // Below the ledge he goes up beside its open end, then over it and down onto it.
    const float goal = above ? target_.x : target_.approach;
    if (above && std::fabs(target_.x - p.x) < 0.8f) return 0;
    if (s.grounded) return toward(goal, p.x);
    if (s.velocity.y < 0.5f && feet < target_.top + 1.0f) return toward(goal, p.x);
    return 0;
}

}  // namespace difficulty
