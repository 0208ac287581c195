// Queries with layer masks, rays that start inside a collider, and the layer names.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeOverlap.h"

namespace vs {
namespace {

// Writes the collider to `out` even when it answers false, so callers read it only after true.
// Fixtures with no collider, on a disabled body or on a layer outside the mask are refused.
bool usable(const b2Fixture* f, uint32_t mask, Collider*& out) {
    out = colliderOf(f);
    return out && f->GetBody()->IsEnabled() && inMask(*out, mask);
}

class CircleQuery : public b2QueryCallback {
public:
    CircleQuery(b2Vec2 center, float radius, uint32_t mask) : probe(worldCircle(center, radius)), center_(center), mask_(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider* c = nullptr;
        if (!usable(f, mask_, c)) return true;
        bool hit = probe.radius > 0 ? overlaps(probe, worldShape(*f)) : f->TestPoint(center_);
        if (hit) found.push_back(c);
        return true;
    }
    WorldShape probe;
    std::vector<Collider*> found;

private:
    b2Vec2 center_;
    uint32_t mask_;
};

// The first collider (in creation order) that holds the point.
class PointQuery : public b2QueryCallback {
public:
    PointQuery(b2Vec2 point, uint32_t mask) : point_(point), mask_(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider* c = nullptr;
        if (!usable(f, mask_, c) || !f->TestPoint(point_)) return true;
        // Box2D's visiting order is not creation order; keeping the lowest id makes the answer the
        // same whatever order fixtures arrive in.
        if (!found || c->id() < found->id()) found = c;
        return true;
    }
    Collider* found = nullptr;

private:
    b2Vec2 point_;
    uint32_t mask_;
};

class RayQuery : public b2RayCastCallback {
public:
    explicit RayQuery(uint32_t mask) : mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2&, float fraction) override {
        Collider* c = nullptr;
        if (!usable(f, mask_, c)) return -1;  // look through it
        // At equal fractions the lower id wins, so two shapes hit at the same spot do not depend
        // on visiting order.
        if (!hit || fraction < best || (fraction == best && c->id() < hit->id())) {
            hit = c;
            best = fraction;
            at = point;
        }
        // Clips the ray here: after a hit at 0.4, Box2D drops what lies beyond 0.4.
        return fraction;  // nothing further than this one matters
    }
    Collider* hit = nullptr;
    float best = std::numeric_limits<float>::max();
    b2Vec2 at{0, 0};

private:
    uint32_t mask_;
};

// The point test and the ray of raycast over the fixtures near the segment: a fixture the ray
// meets, or that holds the origin, lies in the segment's box, so the answers are raycast's.
class TouchQuery : public b2QueryCallback {
public:
    TouchQuery(b2Vec2 from, b2Vec2 to, bool ray, uint32_t mask) : input_{from, to, 1}, ray_(ray), mask_(mask) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider* c = nullptr;
        if (!usable(f, mask_, c)) return true;
        if (f->TestPoint(input_.p1)) {
            inside = true;
            return false;  // a start inside answers before any hit along the way
        }
        b2RayCastOutput out;
        if (ray_ && !along) along = f->RayCast(&out, input_, 0);  // our shapes have one child each
        return true;
    }
    bool inside = false, along = false;

private:
    b2RayCastInput input_;
    bool ray_;
    uint32_t mask_;
};

// Where a ray of `distance` along `direction` ends; its origin when it reaches nowhere (no
// direction, no distance, or too short to move off it): then a query is a point test.
b2Vec2 rayEnd(Vec2 origin, Vec2 direction, float distance) {
    const float length = direction.length();
    if (length == 0 || !(distance > 0)) return b2Vec2(origin.x, origin.y);
    const Vec2 reach = direction * (distance / length);
    return b2Vec2(origin.x + reach.x, origin.y + reach.y);
}

}  // namespace

std::vector<Collider*> Physics::overlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    if (!finite(center) || !std::isfinite(radius)) {
        log::warn("physics: overlapCircle was given a centre or radius that is not a number");
        return {};
    }
    // Waiting bodies and moved transforms reach Box2D first, or the query would see old positions.
    impl_->flush();
    // A negative radius counts as 0.
    CircleQuery query(b2Vec2(center.x, center.y), std::max(0.0f, radius), layerMask);
    impl_->world.QueryAABB(&query, bounds(query.probe));
    std::sort(query.found.begin(), query.found.end(), [](Collider* a, Collider* b) { return a->id() < b->id(); });
    // `found` is a member, so without the move the return would copy it.
    return std::move(query.found);
}

std::optional<RayHit> Physics::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    if (!finite(origin) || !finite(direction) || !std::isfinite(distance)) {
        log::warn("physics: raycast was given an origin, direction or distance that is not a number");
        return std::nullopt;
    }
    impl_->flush();
    const b2Vec2 p1(origin.x, origin.y), p2 = rayEnd(origin, direction, distance);

    // Box2D's polygon ray misses a shape it starts in; such a shape is hit where the ray starts.
    PointQuery inside(p1, layerMask);
    b2AABB spot;
    spot.lowerBound = spot.upperBound = p1;
    impl_->world.QueryAABB(&inside, spot);
    if (inside.found) return RayHit{inside.found, origin, 0, true};

    if (p2 == p1) return std::nullopt;  // a point test, answered above (Box2D's ray would assert)

    RayQuery ray(layerMask);
    impl_->world.RayCast(&ray, p1, p2);
    if (!ray.hit) return std::nullopt;
    return RayHit{ray.hit, {ray.at.x, ray.at.y}, ray.best * distance};
}

RayTouch Physics::rayTouch(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    if (!finite(origin) || !finite(direction) || !std::isfinite(distance)) {
        log::warn("physics: rayTouch was given an origin, direction or distance that is not a number");
        return RayTouch::None;
    }
    impl_->flush();
    const b2Vec2 p1(origin.x, origin.y), p2 = rayEnd(origin, direction, distance);
    TouchQuery query(p1, p2, !(p2 == p1), layerMask);
    b2AABB box;
    box.lowerBound = b2Min(p1, p2);
    box.upperBound = b2Max(p1, p2);
    impl_->world.QueryAABB(&query, box);
    return query.inside ? RayTouch::Inside : query.along ? RayTouch::Along : RayTouch::None;
}

}  // namespace vs
