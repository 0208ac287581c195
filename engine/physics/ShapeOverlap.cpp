#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vs {
namespace {

// Shapes must sink this far into each other to count: shared edges of neighbouring tiles stay out.
constexpr float kOverlapSlop = 1e-4f;

float pointSegmentDistance(b2Vec2 p, b2Vec2 a, b2Vec2 b) {
    b2Vec2 ab = b - a;
    float len2 = b2Dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for a = (0, 0), b = (4, 0) and p = (6, 0),
    // t falls from 1.5 to 1 and the distance is 2. A segment of no length is treated as the point
    // a.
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
    for (int i = 0; i < poly.count; ++i) deepest = std::max(deepest, b2Dot(poly.normals[i], circle.center - poly.vertices[i]));
    if (deepest <= 0) return circle.radius - deepest > kOverlapSlop;  // centre inside
    float distance = FLT_MAX;
    for (int i = 0; i < poly.count; ++i)
        distance = std::min(distance, pointSegmentDistance(circle.center, poly.vertices[i], poly.vertices[(i + 1) % poly.count]));
    return distance < circle.radius - kOverlapSlop;
}

// (±1, ±0) or (±0, ±1) exactly, by their bits: one test per normal instead of six comparisons.
bool axisUnit(b2Vec2 n) {
    uint32_t x, y;
    std::memcpy(&x, &n.x, sizeof x);
    std::memcpy(&y, &n.y, sizeof y);
    // Dropping the sign bit lets -0 pass as 0 and -1 as 1.
    x &= 0x7fffffffu;
    y &= 0x7fffffffu;
    constexpr uint32_t kOne = 0x3f800000u;
    return (x == 0 && y == kOne) || (y == 0 && x == kOne);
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
    // Whatever is not a circle is cast to a polygon, so edge and chain fixtures must not be passed
    // in.
    auto* p = static_cast<const b2PolygonShape*>(fixture.GetShape());
    out.count = p->m_count;
    bool upright = p->m_count == 4;
    for (int i = 0; i < p->m_count; ++i) {
        out.vertices[i] = b2Mul(xf, p->m_vertices[i]);
        // Normals are directions: they take the rotation but not the position.
        out.normals[i] = b2Mul(xf.q, p->m_normals[i]);
        upright = upright && axisUnit(out.normals[i]);
    }
    out.upright = upright;
    out.box.lowerBound = out.box.upperBound = out.vertices[0];
    for (int i = 1; i < out.count; ++i) {
        out.box.lowerBound = b2Min(out.box.lowerBound, out.vertices[i]);
        out.box.upperBound = b2Max(out.box.upperBound, out.vertices[i]);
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
    return shape.box;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    if (a.circle && b.circle) {
        float reach = a.radius + b.radius - kOverlapSlop;
        // Two tiny circles can make reach negative, and its square would then look like a real
        // distance.
        return reach > 0 && b2DistanceSquared(a.center, b.center) < reach * reach;
    }
    if (a.circle) return circleOverlapsPolygon(a, b);
    if (b.circle) return circleOverlapsPolygon(b, a);
    if (a.upright && b.upright) {
        // The separation along each axis normal is the gap between the boxes' sides: the same
        // numbers the general test works out, without its products by 0 and 1.
        const b2AABB& p = a.box;
        const b2AABB& q = b.box;
        float gap = std::max(std::max(q.lowerBound.x - p.upperBound.x, p.lowerBound.x - q.upperBound.x),
                             std::max(q.lowerBound.y - p.upperBound.y, p.lowerBound.y - q.upperBound.y));
        // Boxes spanning x 0 to 1 and 1 to 2 have a gap of 0, which is not below -0.0001, so they
        // do not overlap.
        return gap < -kOverlapSlop;
    }
    // Each call tries the normals of its first shape only, and the axis that separates two
    // polygons may belong to either.
    return maxSeparation(a, b) < -kOverlapSlop && maxSeparation(b, a) < -kOverlapSlop;
}

}  // namespace vs
