/*
 * Describes the box and circle colliders to the scene loader and ties their lifetime to the
 * physics module. The check functions return a message for a bad value, or an empty string, and
 * the schema then refuses it before it reaches the component. Code that sets the public fields
 * directly passes no such check.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/physics/Physics.h"

namespace vs {
namespace {

// Far beyond any tile, room or clean-up zone, and well inside what the physics stays exact at.
constexpr float kMaxShapeExtent = 10000;
constexpr float kMinShapeExtent = 0.01f;  // below this the physics cannot collide it

std::string offsetProblem(const Vec2& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return "an offset must be finite numbers";
    if (std::fabs(v.x) > kMaxShapeExtent || std::fabs(v.y) > kMaxShapeExtent) return "an offset must lie within 10000 units";
    return {};
}

std::string sizeProblem(const Vec2& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return "a size must be finite numbers";
    if (std::fabs(v.x) > kMaxShapeExtent || std::fabs(v.y) > kMaxShapeExtent) return "a size must be at most 10000 units";
    // Only the magnitude is tested, so a size of -2 by 1 passes, while 0 by 1 does not.
    if (std::fabs(v.x) < kMinShapeExtent || std::fabs(v.y) < kMinShapeExtent) return "a size must be at least 0.01 units";
    return {};
}

std::string radiusProblem(const float& r) {
    if (!std::isfinite(r)) return "a radius must be a finite number";
    if (std::fabs(r) > kMaxShapeExtent) return "a radius must be at most 10000 units";
    // Half the smallest size, because a radius is half a width: 0.005 makes a circle 0.01 across.
    if (std::fabs(r) < kMinShapeExtent / 2) return "a radius must be at least 0.005 units";
    return {};
}

// The fields every collider shares, named on the concrete type the schema describes.
template <class C>
void describeShared(Schema<C>& s) {
    // The casts are needed because &Collider::offset is a member pointer of Collider, and field()
    // deduces only from one of C.
    s.field("offset", static_cast<Vec2 C::*>(&Collider::offset), &offsetProblem)
        .field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger))
        .field("friction", static_cast<float C::*>(&Collider::friction))
        .field("bounciness", static_cast<float C::*>(&Collider::bounciness));
}

}  // namespace

Collider::~Collider() {
    // The id is zero before registration, and again once Physics has gone, so the module is not
    // asked for then.
    if (id_ != 0) engine().module<Physics>().remove(*this);
}

void Collider::onCreate() { engine().module<Physics>().add(*this); }

void BoxCollider::describe(Schema<BoxCollider>& s) {
    s.field("size", &BoxCollider::size, &sizeProblem);
    describeShared(s);
}

void CircleCollider::describe(Schema<CircleCollider>& s) {
    s.field("radius", &CircleCollider::radius, &radiusProblem);
    describeShared(s);
}

}  // namespace vs
