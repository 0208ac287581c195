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

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
};

}  // namespace vs
