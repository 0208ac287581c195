#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vs {
namespace {

// Shapes must sink this far into each other to count: shared edges of neighbouring tiles stay out.
constexpr float kOverlapSlop = 1e-4f;

float pointSegmentDistance(b2Vec2 p, b2Vec2 a, b2Vec2 b) {
    b2Vec2 ab = b - a;
    float len2 = b2Dot(ab, ab);
    float t = len2 > 0 ? std::clamp(b2Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return b2Distance(p, a + t * ab);
}

// The largest gap along a's edge normals between a and b (negative: they overlap that deep).
float maxSeparation(const WorldShape& a, const WorldShape& b) {
    float best = -FLT_MAX;
    for (int i = 0; i < a.count; ++i) {
        float s = FLT_MAX;
        for (int j = 0; j < b.count; ++j) s = std::min(s, b2Dot(a.normals[i], b.vertices[j] - a.vertices[i]));
        best = std::max(best, s);
    }
    return best;
}

bool circleOverlapsPolygon(const WorldShape& circle, const WorldShape& poly) {
    float deepest = -FLT_MAX;
    for (int i = 0; i < poly.count; ++i)
        deepest = std::max(deepest, b2Dot(poly.normals[i], circle.center - poly.vertices[i]));
    if (deepest <= 0) return circle.radius - deepest > kOverlapSlop;  // centre inside
    float distance = FLT_MAX;
    for (int i = 0; i < poly.count; ++i)
        distance = std::min(distance, pointSegmentDistance(circle.center, poly.vertices[i],
                                                           poly.vertices[(i + 1) % poly.count]));
    return distance < circle.radius - kOverlapSlop;
}

}  // namespace

WorldShape worldShape(const b2Fixture& fixture) {
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    WorldShape out;
    if (fixture.GetType() == b2Shape::e_circle) {
        auto* c = static_cast<const b2CircleShape*>(fixture.GetShape());
        out.circle = true;
        out.center = b2Mul(xf, c->m_p);
        out.radius = c->m_radius;
        return out;
    }
    auto* p = static_cast<const b2PolygonShape*>(fixture.GetShape());
    out.count = p->m_count;
    for (int i = 0; i < p->m_count; ++i) {
        out.vertices[i] = b2Mul(xf, p->m_vertices[i]);
        out.normals[i] = b2Mul(xf.q, p->m_normals[i]);
    }
    return out;
}

WorldShape worldCircle(b2Vec2 center, float radius) {
    WorldShape out;
    out.circle = true;
    out.center = center;
    out.radius = radius;
    return out;
}

b2AABB bounds(const WorldShape& shape) {
    b2AABB box;
    if (shape.circle) {
        b2Vec2 r(shape.radius, shape.radius);
        box.lowerBound = shape.center - r;
        box.upperBound = shape.center + r;
        return box;
    }
    box.lowerBound = box.upperBound = shape.vertices[0];
    for (int i = 1; i < shape.count; ++i) {
        box.lowerBound = b2Min(box.lowerBound, shape.vertices[i]);
        box.upperBound = b2Max(box.upperBound, shape.vertices[i]);
    }
    return box;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    if (a.circle && b.circle) {
        float reach = a.radius + b.radius - kOverlapSlop;
        return reach > 0 && b2DistanceSquared(a.center, b.center) < reach * reach;
    }
    if (a.circle) return circleOverlapsPolygon(a, b);
    if (b.circle) return circleOverlapsPolygon(b, a);
    return maxSeparation(a, b) < -kOverlapSlop && maxSeparation(b, a) < -kOverlapSlop;
}

}  // namespace vs
