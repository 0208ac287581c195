#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class SkyMaker;

// One drifting sky piece: once it has passed the far edge of the band it asks its maker for a
// fresh piece at its own start point and goes away 2 seconds later.
class Sky : public Component {
public:
    static void describe(Schema<Sky>& s);

    Vec2 startingPos{};  // local start; the replacement starts here
    Vec2 endingPos{};    // local x past which the piece counts as gone
    Ref<SkyMaker> skyMaker;
    bool reachedPosition = false;
    bool done = false;

    void ReplaceSky();
    void onPhysicsStep() override;
};

}  // namespace vs
