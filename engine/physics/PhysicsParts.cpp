// What every physics file shares: an object's pose for its body, layers as Box2D categories, and
// the parts of one rigid thing, which neither push nor trigger each other.
#include <cmath>

#include "engine/physics/PhysicsImpl.h"

namespace vs {

b2BodyType box2dType(const BodyEntry& e) {
    if (!e.rigidBody) return b2_staticBody;
    switch (e.rigidBody->bodyType) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: break;
    }
    return b2_staticBody;
}

bool finitePose(const BodyPose& p) {
    const Affine2& f = p.shapeFrame;
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.angle) && std::isfinite(f.a) &&
           std::isfinite(f.b) && std::isfinite(f.c) && std::isfinite(f.d);
}

BodyPose poseOf(const Object& o) {
    Affine2 m = o.transform.worldMatrix();
    BodyPose pose;
    pose.position.Set(m.tx, m.ty);
    pose.angle = (m.a == 0 && m.b == 0) ? 0.0f : std::atan2(m.b, m.a);
    float c = std::cos(pose.angle), s = std::sin(pose.angle);
    // R(-angle) * world: the scale and mirror left for the shapes once the body carries the turn.
    pose.shapeFrame = {c * m.a + s * m.b, -s * m.a + c * m.b, c * m.c + s * m.d, -s * m.c + c * m.d, 0, 0};
    return pose;
}

uint16_t categoryBits(int layer) {
    // Box2D has 16 category bits for our 32 layers; every layer collides with every other anyway.
    return static_cast<uint16_t>(1u << (static_cast<unsigned>(layer) % 16u));
}

bool inMask(const Collider& c, uint32_t mask) {
    int layer = c.object().layer;
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

namespace {
const Object& partOwner(const Object& o) {
    for (const Object* p = &o; p; p = p->transform.parent())
        if (p->get<RigidBody>()) return *p;
    return o;
}

// One count for every world: a contact filter has no way back to its own (bumping it for all
// only costs the others a search each).
uint64_t partsStamp = 1;

const Object* partOf(const b2Fixture& f) {
    // By the collider's own entry: a shared body carries fixtures of many objects.
    Collider* c = colliderOf(&f);
    BodyEntry* e = c ? c->entry() : nullptr;
    if (!e || !e->object) return nullptr;
    const uint64_t stamp = partsStamp;
    if (e->partStamp != stamp || !e->part) {
        // Without a parent an object is its own part: no component search needed.
        e->part = e->object->transform.parent() ? &partOwner(*e->object) : e->object;
        e->partStamp = stamp;
    }
    return e->part;
}
}  // namespace

void partsChanged() { ++partsStamp; }
uint64_t partsVersion() { return partsStamp; }

bool samePart(const b2Fixture& a, const b2Fixture& b) {
    const Object* pa = partOf(a);
    const Object* pb = partOf(b);
    return pa && pa == pb;
}

Collider* colliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);  // Box2D has no const getter
}

bool OwnPartsFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    return !(colliderOf(a) && colliderOf(b) && samePart(*a, *b));
}

}  // namespace vs
