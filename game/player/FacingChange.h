#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Mirrors an object by the side of its pattern it stands on, so a sign or a keeper faces the
// tower's middle: right of local x 6 it keeps its drawn facing, at 6 and left of it it is
// mirrored (reverse swaps the two).
class FacingChange : public Component {
public:
    static void describe(Schema<FacingChange>& s);
    static constexpr float kMiddle = 6;  // local x of the pattern's middle column

    bool reverse = false;
    Vec3 initialScale{1, 1, 1};

    void onStart() override;
    void onLateFrame() override;
};

}  // namespace vs
