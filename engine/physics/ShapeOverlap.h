#pragma once
#include <box2d/box2d.h>

namespace vs {

// A collider's shape placed in the world: a convex polygon or a circle, without Box2D's skin.
struct WorldShape {
    bool circle = false;
    b2Vec2 center{0, 0};
    float radius = 0;
    int count = 0;
    bool upright = false;  // a box whose edge normals are exactly the axes (an unturned tile, zone or crate)
    b2AABB box{};          // a polygon's bounds
    b2Vec2 vertices[b2_maxPolygonVertices];
    b2Vec2 normals[b2_maxPolygonVertices];
};

WorldShape worldShape(const b2Fixture& fixture);
WorldShape worldCircle(b2Vec2 center, float radius);
b2AABB bounds(const WorldShape& shape);
// True when the shapes overlap by more than a hair: tiles that only touch edge to edge do not.
bool overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace vs
