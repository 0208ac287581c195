#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Moves its object `inset` units toward the middle of the shaft when it starts: a shop's name
// board hung in a wall's doorway then reads whole from the shaft, on either wall.
class TowardShaft : public Component {
public:
    static void describe(Schema<TowardShaft>& s) { s.field("inset", &TowardShaft::inset); }

    float inset = 0;

    void onStart() override;
};

}  // namespace vs
