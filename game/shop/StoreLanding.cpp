#include "game/shop/StoreLanding.h"

#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void StoreLanding::describe(Schema<StoreLanding>& s) {
    s.field("controller2D", &StoreLanding::controller2D).field("walkSpeed", &StoreLanding::walkSpeed);
    s.field("ledgeReach", &StoreLanding::ledgeReach);
}

namespace {

bool isLanding(const Object& o) { return o.tag == "StoreLandingRight" || o.tag == "StoreLandingLeft"; }

// A store is walked into once: both of its landings go as the walk starts.
void removeLandings(Engine& engine, Object& landing) {
    Object* store = landing.transform.parent();
    if (!store) {
        engine.destroy(&landing);
        return;
    }
    for (Object* child : store->transform.children())
        if (isLanding(*child)) engine.destroy(child);
}

}  // namespace

// Takes the controller from this same object, replacing whatever the field held.
void StoreLanding::onStart() { controller2D = object().get<CharacterController2D>(); }

namespace {

// The landing whose ledge the knight stands on: the ledge is the floor row under the door (the
// landing stands on the door's middle row), and it runs unbroken from under the landing to him.
Object* doorLanding(Engine& engine, const CharacterController2D& c, float reach) {
    const Object* feet = c.m_GroundCheck.get();
    if (!c.m_Grounded || !feet) return nullptr;
    const Vec2 at = feet->transform.position().xy();
    Physics& physics = engine.module<Physics>();
    auto floorAt = [&](float x) { return !physics.overlapCircle({x, at.y - 0.2f}, 0.1f, c.m_WhatIsGround.bits).empty(); };
    for (const char* tag : {"StoreLandingLeft", "StoreLandingRight"})
        for (Object* landing : engine.findAllWithTag(tag)) {
            if (landing->destroyPending()) continue;
            const Vec3 l = landing->transform.position();
            // Standing on the ledge puts his feet a row and a half under the door's middle.
            if (std::fabs(at.y - (l.y - 1.5f)) > 0.35f) continue;
            // The door is behind the landing: the ledge reaches from it toward the shaft.
            const float inward = std::string_view(tag) == "StoreLandingLeft" ? 1.0f : -1.0f;
            const float out = (at.x - l.x) * inward;
            if (out < -0.5f || out > reach) continue;
            bool unbroken = true;
            for (float d = 0; d < out && unbroken; d += 1.0f) unbroken = floorAt(l.x + d * inward);
            if (unbroken && floorAt(at.x)) return landing;
        }
    return nullptr;
}

}  // namespace

bool StoreLanding::standsAtStoreDoor() const {
    const CharacterController2D* c = controller2D.get();
    return c && doorLanding(engine(), *c, ledgeReach);
}

bool StoreLanding::walkInFromLedge() {
    CharacterController2D* c = controller2D.get();
    Object* landing = c ? doorLanding(engine(), *c, ledgeReach) : nullptr;
    if (!landing) return false;
    const float direction = landing->tag == "StoreLandingRight" ? 1.0f : -1.0f;
    c->canMove = false;
    c->staticVelocity = {direction * walkSpeed, c->m_Rigidbody2D ? c->m_Rigidbody2D->velocity().y : 0.0f};
    // Left standing, they would catch him again as he flies out after the visit.
    removeLandings(engine(), *landing);
    return true;
}

void StoreLanding::onTriggerEnter(Collider& other) {
    Object& landing = other.object();
    // A landing already on its way out has been used.
    if (!isLanding(landing) || landing.destroyPending()) return;
    if (CharacterController2D* c = controller2D.get()) {
        float vy = c->m_Rigidbody2D ? c->m_Rigidbody2D->velocity().y : 0.0f;
        float direction = landing.tag == "StoreLandingRight" ? 1.0f : -1.0f;
        c->canMove = false;
        c->staticVelocity = {direction * walkSpeed, vy};
    }
    removeLandings(engine(), landing);
}

}  // namespace vs
