#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class CharacterController2D;

// The knight's reaction to a store's landing: control is taken away and he walks sideways into
// the store. Both landings of that store are removed at the first touch. A knight who stands on
// a store's ledge with an empty gun, short of its landing, is walked in the same way: he is at
// a refill, not out of the run.
class StoreLanding : public Component {
public:
    static void describe(Schema<StoreLanding>& s);

    Ref<CharacterController2D> controller2D;
    float walkSpeed = 2;   // units per second, into the store
    float ledgeReach = 6;  // how far from its landing a store's ledge can reach into the shaft

    // Whether he stands on the ledge under a store's door whose landing is still there.
    bool standsAtStoreDoor() const;
    // Starts the walk into that store when he does; false (nothing changed) when he does not.
    bool walkInFromLedge();

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
