// A body's fixtures, built from its colliders in the frame of its body (scale and mirror
// applied to the shapes), and the mass its RigidBody asks for.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace vs {

namespace {
// Shapes larger than this lose float precision and trip the physics library's own asserts.
bool withinShapeLimit(Vec2 v) { return std::fabs(v.x) <= 2e4f && std::fabs(v.y) <= 2e4f; }
}  // namespace

// Drops the old fixtures, works out the frame, then makes one fixture per usable collider and
// finally sets the mass. The body must already exist. A collider with a bad shape is left out and
// the others are still built.
void Physics::Impl::buildFixtures(BodyEntry& e) {
    touch(e);
    if (e.shared) {
        // Only its own shapes: the body carries its siblings' too.
        for (Collider* c : e.colliders) {
            if (c->fixture_) e.body->DestroyFixture(c->fixture_);
            c->fixture_ = nullptr;
        }
        e.shapeFrame = sharedFrame(e);
        e.needsFixtures = false;
        // A shared body cannot be switched off for one member: a hidden one keeps no shapes.
        if (!e.object->active()) return;
    } else {
        for (b2Fixture* f = e.body->GetFixtureList(); f;) {
            // Destroying a fixture frees it, so the next one is read first.
            b2Fixture* next = f->GetNext();
            e.body->DestroyFixture(f);
            f = next;
        }
        // The body carries the turn, so the shapes get only the rest: an object turned 90 degrees
        // with scale 2 has a frame that just scales by 2.
        e.shapeFrame = poseOf(*e.object).shapeFrame;
    }
    const Affine2& frame = e.shapeFrame;
    e.syncedLayer = e.object->layer;
    for (Collider* c : e.colliders) {
        c->fixture_ = nullptr;
        b2FixtureDef def;
        def.density = 1;  // only shapes the centre and inertia: the mass is set from RigidBody::mass
        def.friction = std::max(0.0f, c->friction);
        def.restitution = std::max(0.0f, c->bounciness);
        def.isSensor = c->isTrigger;
        // Layers share bits modulo 16, so layer 17 gets bit 1, like layer 1. Queries therefore
        // test the collider's own layer through inMask.
        def.filter.categoryBits = categoryBits(e.object->layer);
        def.filter.maskBits = 0xFFFF;
        def.userData.pointer = reinterpret_cast<uintptr_t>(c);

        const char* fault = nullptr;
        b2PolygonShape polygon;
        b2CircleShape circle;
        Vec2 offset = c->offset;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            Vec2 half{std::fabs(box->size.x) / 2, std::fabs(box->size.y) / 2};
            Vec2 edgeX = frame.applyVector({half.x * 2, 0});
            Vec2 edgeY = frame.applyVector({0, half.y * 2});
            // The cross product of the edges gives the area after scale and shear. It catches a
            // box whose edges are long enough but nearly parallel.
            float area = std::fabs(edgeX.x * edgeY.y - edgeX.y * edgeY.x);
            constexpr float kMinEdge = 2 * b2_linearSlop;
            if (!finite(offset) || !finite(edgeX) || !finite(edgeY)) {
                fault = "a size or offset that is not a number";
            } else if (!withinShapeLimit(frame.apply(offset)) || !withinShapeLimit(edgeX) || !withinShapeLimit(edgeY)) {
                fault = "a size or offset too large for the physics";
            } else if (edgeX.length() < kMinEdge || edgeY.length() < kMinEdge || area < kMinEdge * kMinEdge) {
                fault = "a box too small to collide";
            } else {
                b2Vec2 corners[4];
                const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int i = 0; i < 4; ++i) {
                    // For size 4 by 2, offset (1, 0) and a frame scaling x by 2, the corners run
                    // from (-2, -1) to (6, 1). A mirror reverses their winding, which is fine
                    // because Set builds the hull itself.
                    Vec2 p = frame.apply({offset.x + signs[i].x * half.x, offset.y + signs[i].y * half.y});
                    corners[i].Set(p.x, p.y);
                }
                polygon.Set(corners, 4);
                def.shape = &polygon;
            }
        } else if (auto* round = dynamic_cast<CircleCollider*>(c)) {
            // A circle stays a circle under uneven scale by taking the larger one: radius 0.5
            // scaled 2 by 3 becomes 1.5.
            float radius = std::fabs(round->radius) * std::max(frame.scaleX(), frame.scaleY());
            Vec2 center = frame.apply(offset);
            if (!finite(center) || !std::isfinite(radius)) {
                fault = "a radius or offset that is not a number";
            } else if (!withinShapeLimit(center) || !withinShapeLimit({radius, radius})) {
                fault = "a radius or offset too large for the physics";
            } else if (radius < b2_linearSlop) {
                fault = "a circle too small to collide";
            } else {
                circle.m_p.Set(center.x, center.y);
                circle.m_radius = radius;
                def.shape = &circle;
            }
        } else {
            fault = "a shape the physics does not know";
        }
        if (fault) {
            // insert reports true only for an id not seen before, so a rebuild does not repeat the
            // warning.
            if (warnedColliders.insert(c->id_).second)
                log::warn("physics: a collider on '" + e.object->name + "' has " + fault + "; it is left out");
            continue;
        }
        // Box2D clones the shape, so def may point at the locals of this loop pass.
        c->fixture_ = e.body->CreateFixture(&def);
        c->sensor_ = def.isSensor;
    }
    // Comes after the loop because adding a fixture with density makes Box2D recompute the mass
    // from the shapes.
    applyMass(e);
    e.needsFixtures = false;
}

void Physics::Impl::applyMass(BodyEntry& e) {
    RigidBody* rb = e.rigidBody;
    if (!rb || !e.body) return;
    // Keeps the mass as the RigidBody states it, even when 1 is used in its place below.
    e.appliedMass = rb->mass;
    if (e.body->GetType() != b2_dynamicBody) return;
    float mass = rb->mass;
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative values.
    if (!(mass > 0) || !std::isfinite(mass)) {
        log::warn("physics: RigidBody on '" + e.object->name + "' has mass " + std::to_string(mass) + "; it weighs 1 instead");
        mass = 1;
    }
    // Starting again from the shapes keeps repeated calls from scaling an already scaled inertia.
    e.body->ResetMassData();  // centre and inertia from the shapes
    b2MassData data;
    e.body->GetMassData(&data);
    float centerSq = b2Dot(data.center, data.center);
    if (data.mass > 0) {
        // Box2D gives and takes inertia about the body's origin, so the part due to the centre's
        // distance is taken out, the rest scaled, and that part put back for the new mass. With
        // mass 2, I 20 and centerSq 9, the inertia at the centre is 2; for mass 6 it becomes 2 * 3
        // + 6 * 9 = 60.
        float inertiaAtCenter = data.I - data.mass * centerSq;
        data.I = inertiaAtCenter * (mass / data.mass) + mass * centerSq;
    } else {
        // Without mass from shapes there is nothing to scale: the mass sits at the body's origin,
        // and zero inertia means torque does not turn it.
        data.center.SetZero();
        data.I = 0;
    }
    data.mass = mass;
    e.body->SetMassData(&data);
}

}  // namespace vs
