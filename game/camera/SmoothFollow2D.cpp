/*
 * Eases the camera towards a point offset from its target. The physics step picks the vertical
 * offset from the target's height, and the frame update uses it to place the goal and move.
 * Without a store, x heads for 0 and a long fall stops the following altogether.
 */
#include "game/camera/SmoothFollow2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace vs {

void SmoothFollow2D::describe(Schema<SmoothFollow2D>& s) {
    s.field("m_DampTime", &SmoothFollow2D::m_DampTime).field("m_Target", &SmoothFollow2D::m_Target);
    s.field("off_Target", &SmoothFollow2D::off_Target).field("m_XOffset", &SmoothFollow2D::m_XOffset);
    s.field("m_YOffset", &SmoothFollow2D::m_YOffset).field("real_YOffset", &SmoothFollow2D::real_YOffset);
    s.field("maxPosition", &SmoothFollow2D::maxPosition).field("margin", &SmoothFollow2D::margin);
    s.field("lowTowerHeight", &SmoothFollow2D::lowTowerHeight).field("lowTowerYOffset", &SmoothFollow2D::lowTowerYOffset);
    s.field("fallAllowance", &SmoothFollow2D::fallAllowance);
}

void SmoothFollow2D::onStart() {
    // Saves the set offset, since onPhysicsStep overwrites m_YOffset from then on.
    real_YOffset = m_YOffset;
    if (m_Target.empty()) m_Target = engine().findWithTag("Player");
}

void SmoothFollow2D::onPhysicsStep() {
    if (Object* t = m_Target.get()) m_YOffset = t->transform.position().y < lowTowerHeight ? lowTowerYOffset : real_YOffset;
}

void SmoothFollow2D::onFrame() {
    Object* target = m_Target.get();
    if (!target) return;
    Object* store = off_Target.get();
    float ty = target->transform.position().y;
    float gx = store ? store->transform.position().x + m_XOffset : 0.0f;
    float gy = ty + m_YOffset;
    if (ty > maxPosition) maxPosition = ty;
    // The goal includes the offset but maxPosition does not. With an offset of 3, an allowance of
    // 2 and a highest point of 50, following stops once the target is at 45 or lower.
    if (!store && gy <= maxPosition - fallAllowance) return;
    Vec3 c = transform().position();
    // Capped at 1 so that a slow frame cannot overshoot: with a damp value of 10, any frame longer
    // than 0.1 s lands right on the goal.
    float factor = std::min(m_DampTime * engine().time().frameDelta(), 1.0f);
    float nx = std::fabs(c.x - gx) <= margin ? gx : lerp(c.x, gx, factor);
    float ny = std::fabs(c.y - gy) <= margin ? gy : lerp(c.y, gy, factor);
    transform().setPosition({nx, ny, c.z});
}

}  // namespace vs
