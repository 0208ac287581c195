/*
 * Spawns flames on a repeating timer that onStart sets up only when the interval and the template
 * are usable. The sign of the thrower's x decides each flame's side, facing and direction.
 */
#include "game/combat/FireThrower.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"

namespace vs {

void FireThrower::describe(Schema<FireThrower>& s) {
    s.field("time", &FireThrower::time).field("flamePrefab", &FireThrower::flamePrefab);
    s.field("flameOffset", &FireThrower::flameOffset).field("flameSpeed", &FireThrower::flameSpeed);
    s.op("GenerateFlame", &FireThrower::GenerateFlame);
}

void FireThrower::onStart() {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(time > 0)) {
        log::warn("FireThrower on '" + object().name + "': time must be above 0 seconds (got " + std::to_string(time) +
                  "); it does not fire");
        return;
    }
    if (!flamePrefab.valid()) {
        log::warn("FireThrower on '" + object().name + "': flamePrefab is not set; it does not fire");
        return;
    }
    every(time, [this] { GenerateFlame(); });
}

void FireThrower::GenerateFlame() {
    // Checked again because GenerateFlame is also registered as an operation and can run without
    // the timer.
    if (!flamePrefab.valid()) return;
    Vec3 at = transform().position();
    bool leftHalf = at.x < 0;  // x = 0 counts as the right-hand side
    // With offset 2 and speed 3, a thrower at x = -4 starts its flame at -6 moving at +3; one at x
    // = 4 starts it at 6 moving at -3.
    Object* flame = engine().spawn(*flamePrefab.templ, {leftHalf ? at.x - flameOffset : at.x + flameOffset, at.y, 0});
    if (leftHalf) flame->transform.setLocalScale({-1, 1, 0});  // the flame art faces left
    RigidBody* body = flame->get<RigidBody>();
    if (!body) {
        log::warn("FireThrower on '" + object().name + "': flame '" + flame->name + "' has no RigidBody; it stays put");
        return;
    }
    body->setVelocity({leftHalf ? flameSpeed : -flameSpeed, 0});
}

}  // namespace vs
