#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class CharacterController2D;

// The knight's reaction to a store's landing: control is taken away and he walks sideways into
// the store. Both landings of that store are removed at the first touch.
class StoreLanding : public Component {
public:
    static void describe(Schema<StoreLanding>& s);

    Ref<CharacterController2D> controller2D;
    float walkSpeed = 2;  // units per second, into the store

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
