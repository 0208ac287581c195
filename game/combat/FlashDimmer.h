#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// On hit sparks, bursts and splatters: with the player's "reduced flashes" setting on, their
// sprites show dimmed, so the screen does not flash at every hit.
class FlashDimmer : public Component {
public:
    static void describe(Schema<FlashDimmer>& s) { s.field("dimmedAlpha", &FlashDimmer::dimmedAlpha); }
    float dimmedAlpha = 0.35f;  // the alpha the sprites keep, as a share of their own

    void onCreate() override;
};

}  // namespace vs
