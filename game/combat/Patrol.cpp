#include "game/combat/Patrol.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "game/level/PatternGenerator.h"

namespace vs {

namespace {
constexpr float kGroundProbeLength = 2;
constexpr float kAnimatorSpeedPerUnit = 1.0f / 5.0f;  // the walk cycle keeps pace with the feet
}  // namespace

void Patrol::describe(Schema<Patrol>& s) {
    s.field("speed", &Patrol::speed).field("minSpeed", &Patrol::minSpeed).field("movingRight", &Patrol::movingRight);
    s.field("groundDetection", &Patrol::groundDetection).field("layerMask", &Patrol::layerMask);
    s.field("generator", &Patrol::generator).field("animator", &Patrol::animator).field("isFlying", &Patrol::isFlying);
}

void Patrol::onStart() {
    int floor = engine().layers().named("Floor");
    if (floor < 0) {
        // NOT of "no layer" (-1) would be an empty mask, and the walker would turn every step.
        log::warn("Patrol on '" + object().name + "': no physics layer is named \"Floor\"; its probes see every layer");
        layerMask = ~0;
    } else {
        // NOT of the layer number itself, as the tower was tuned with: every layer but the set
        // bits of that number (for "Floor" = 8, all but layer 3).
        layerMask = ~floor;
    }
    Object* world = engine().findWithTag("World");
    generator = world ? world->get<PatternGenerator>() : nullptr;
    if (!groundDetection) log::warn("Patrol on '" + object().name + "': groundDetection is not set; it walks without turning");
}

float Patrol::effectiveSpeed() const {
    float s = speed;
    if (const PatternGenerator* g = generator.get()) s *= g->difficulty;
    return std::max(s, minSpeed);
}

void Patrol::onPhysicsStep() {
    float s = effectiveSpeed();
    // Along its own x axis, so a turned enemy walks the other way in the world.
    Affine2 m = transform().worldMatrix();
    Vec2 axis = m.applyVector({1, 0});
    float length = axis.length();
    if (length > 0) {
        Vec2 step = axis * (s * engine().time().stepDelta() / length);
        Vec3 p = transform().position();
        transform().setPosition({p.x + step.x, p.y + step.y, p.z});
    }
    if (Animator* a = animator.get()) a->speed = s * kAnimatorSpeedPerUnit;

    Object* probe = groundDetection.get();
    if (!probe) return;
    Physics& physics = engine().module<Physics>();
    Vec2 at = probe->transform.position().xy();
    uint32_t mask = static_cast<uint32_t>(layerMask);
    // A ray first asks whether its origin is inside a collider (a wall walked into): the ground
    // probe answers that and the ground below in one query. A flyer asks only the first (a
    // zero-length probe is a point test).
    RayTouch probed = physics.rayTouch(at, {0, -1}, isFlying ? 0 : kGroundProbeLength, mask);
    bool blocked = probed == RayTouch::Inside;
    bool ledge = !isFlying && probed == RayTouch::None;
    if (blocked || ledge) turn();
}

void Patrol::turn() {
    if (movingRight) {
        transform().setLocalEuler({0, -180, 0});
        movingRight = false;
    } else {
        transform().setLocalEuler({0, 0, 0});
        movingRight = true;
    }
}

}  // namespace vs
