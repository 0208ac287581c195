#pragma once
// Reading the tower from what a player sees: which floor tops are worth landing on.
#include "tools/difficulty/Climb.h"

namespace difficulty {

struct Target {
    float x = 0, top = 0;
    float approach = 0;  // beside its open end, where a climb from below comes up
    bool found = false;
};

bool occupied(const Sight& s, float x, float y);
// The nearest floor top that a shot or two reaches, with open air above it and an open end to
// come up beside; a shop's ledge (its landing in sight) is worth a detour.
Target pickTarget(const Sight& s);
// Whether an enemy is under the knight, where a shot's pellets fall on it.
bool enemyBelow(const Sight& s, float reach, float depth);

}  // namespace difficulty
