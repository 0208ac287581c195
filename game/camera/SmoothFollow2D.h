#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Keeps the view on the knight as he climbs: eases after him upward, refuses to follow a long
// fall, holds the tower's centre line, and swings sideways onto a store while he is inside.
class SmoothFollow2D : public Component {
public:
    static void describe(Schema<SmoothFollow2D>& s);

    float m_DampTime = 10;
    ObjectRef m_Target;
    ObjectRef off_Target;
    float m_XOffset = 0;
    float m_YOffset = 0;
    float real_YOffset = 0;
    float maxPosition = 0;
    float margin = 0.1f;
    float lowTowerHeight = 7;   // below this target height the view uses lowTowerYOffset
    float lowTowerYOffset = 7;  // near the bottom the camera looks this far above the knight
    float fallAllowance = 2;    // the view stops following once its goal sinks this far below the highest

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
};

}  // namespace vs
