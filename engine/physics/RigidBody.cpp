/*
 * Connects a rigid body component to the physics module and converts its body type to and from
 * JSON. Creation registers the component and destruction takes it out again. Between the two,
 * velocity, force and constraint calls first flush queued physics changes, then act on the Box2D
 * body if there is one. Without a body, velocity and force are kept in pending members.
 */
#include "engine/physics/RigidBody.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/physics/Physics.h"

namespace vs {
namespace {

// One infinite or NaN component rejects the whole vector.
bool finiteVec(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void FieldIO<BodyType>::read(const json& j, BodyType& out, LoadContext& ctx) {
    if (j == "static")
        out = BodyType::Static;
    else if (j == "kinematic")
        out = BodyType::Kinematic;
    else if (j == "dynamic")
        out = BodyType::Dynamic;
    else
        ctx.fail("expected \"static\", \"kinematic\" or \"dynamic\", got " + excerpt(j));
}

json FieldIO<BodyType>::write(const BodyType& t) {
    switch (t) {
        case BodyType::Static: return "static";
        case BodyType::Kinematic: return "kinematic";
        // Dynamic shares the final return with values outside the enum, so every path returns a
        // string.
        case BodyType::Dynamic: break;
    }
    return "dynamic";
}

void RigidBody::describe(Schema<RigidBody>& s) {
    // Plain fields are bound directly; velocity goes through its accessors, so a loaded value gets
    // the same finite check and pending storage.
    s.field("bodyType", &RigidBody::bodyType)
        .field("mass", &RigidBody::mass)
        .field("gravityScale", &RigidBody::gravityScale)
        .field("freezeX", &RigidBody::freezeX)
        .field("freezeY", &RigidBody::freezeY)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .field("interpolate", &RigidBody::interpolate)
        .property("velocity", &RigidBody::velocity, &RigidBody::setVelocity);
}

RigidBody::~RigidBody() {
    if (registered_) engine().module<Physics>().remove(*this);
}

void RigidBody::onCreate() { engine().module<Physics>().add(*this); }

Vec2 RigidBody::velocity() const {
    if (registered_) engine().module<Physics>().flush();
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::setVelocity(Vec2 v) {
    if (!finiteVec(v)) {
        log::warn("physics: ignored a velocity that is not a number");
        return;
    }
    if (registered_) engine().module<Physics>().flush();
    if (body_)
        body_->SetLinearVelocity(b2Vec2(v.x, v.y));
    else
        pendingVelocity_ = v;
}

void RigidBody::addForce(Vec2 force) {
    if (!finiteVec(force)) {
        log::warn("physics: ignored a force that is not a number");
        return;
    }
    if (registered_) engine().module<Physics>().flush();
    // Pending forces add up where a pending velocity is replaced: two calls with (3, 0) leave (6,
    // 0).
    if (body_)
        body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
    else
        pendingForce_ += force;
}

void RigidBody::setConstraints(Constraints c) {
    freezeX = c.freezeX;
    freezeY = c.freezeY;
    freezeRotation = c.freezeRotation;
    // The fields are set before the flush, so they hold even when there is no body yet.
    if (registered_) engine().module<Physics>().flush();
    if (!body_) return;
    // The step holds the axes from here on; the velocity reads as held at once.
    b2Vec2 v = body_->GetLinearVelocity();
    // With only freezeX set, (3, -2) becomes (0, -2).
    if (freezeX) v.x = 0;
    if (freezeY) v.y = 0;
    body_->SetLinearVelocity(v);
    // The body's fixed-rotation flag is synced only at the next step, so the spin is stopped here.
    if (freezeRotation) body_->SetAngularVelocity(0);
    body_->SetAwake(true);  // an axis let go moves at the next step, asleep or not
}

}  // namespace vs
