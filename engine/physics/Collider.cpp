#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/physics/Physics.h"

namespace vs {
namespace {

// The fields every collider shares, named on the concrete type the schema describes.
template <class C>
void describeShared(Schema<C>& s) {
    s.field("offset", static_cast<Vec2 C::*>(&Collider::offset))
        .field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger))
        .field("friction", static_cast<float C::*>(&Collider::friction))
        .field("bounciness", static_cast<float C::*>(&Collider::bounciness));
}

}  // namespace

Collider::~Collider() {
    if (id_ != 0) engine().module<Physics>().remove(*this);
}

void Collider::onCreate() { engine().module<Physics>().add(*this); }

void BoxCollider::describe(Schema<BoxCollider>& s) {
    s.field("size", &BoxCollider::size);
    describeShared(s);
}

void CircleCollider::describe(Schema<CircleCollider>& s) {
    s.field("radius", &CircleCollider::radius);
    describeShared(s);
}

}  // namespace vs
