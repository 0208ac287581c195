#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// A clean-up zone: whatever enters it is removed, and the knight entering it loses the run at
// once (no pause, he is not removed).
class Destructor : public Component {
public:
    static void describe(Schema<Destructor>&) {}
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
