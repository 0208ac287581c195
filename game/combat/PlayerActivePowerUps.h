#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Power-ups that act on contact, on the knight. With touch of death an enemy he touches dies as
// if shot (effects, reward); Hearts still reacts to the same touch on its own.
class PlayerActivePowerUps : public Component {
public:
    static void describe(Schema<PlayerActivePowerUps>& s) { s.field("touchOfDeath", &PlayerActivePowerUps::touchOfDeath); }

    bool touchOfDeath = false;  // set by the power-up choice, never cleared during a run

    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
