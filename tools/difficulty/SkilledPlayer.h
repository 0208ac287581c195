#pragma once
// The careful player: sees the whole tower, never mistimes a tap (it fires only when the gun is
// ready), comes up beside a ledge's open end and drops onto it, and fires on any enemy below.
#include "tools/difficulty/Ledges.h"

namespace difficulty {

class SkilledPlayer : public Player {
public:
    int hold(const Sight& s) override;
    bool seesOnlyTheScreen() const override { return false; }

private:
    int toward(float goal, float x);
    Target target_;
    int flip_ = 1;
};

}  // namespace difficulty
