#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace vs {

// ---- ObjectRef

ObjectRef::ObjectRef(Object* object) {
    if (!object) return;
    engine_ = &object->engine();
    index_ = object->slot_;
    generation_ = object->generation_;
}

Object* ObjectRef::get() const { return engine_ ? engine_->resolve(index_, generation_) : nullptr; }

// ---- Transform

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    moved();
}
void Transform::setLocalEuler(Vec3 degrees) {
    localEuler_ = degrees;
    moved();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    moved();
}

Affine2 Transform::localMatrix() const {
    // The turns' sines and cosines are kept until the angles change (compared bit for bit, so a
    // -0 keeps the sine of its own sign): most objects never turn, and the rest seldom.
    if (std::memcmp(&turns_.euler, &localEuler_, sizeof localEuler_) != 0) {
        turns_.euler = localEuler_;
        turns_.mx = std::cos(localEuler_.y * kDegToRad);
        turns_.my = std::cos(localEuler_.x * kDegToRad);
        float r = localEuler_.z * kDegToRad;
        turns_.c = std::cos(r);
        turns_.s = std::sin(r);
    }
    // Scale, then the mirrors of a half turn about x or y, then the turn in the picture plane.
    const float mx = turns_.mx, my = turns_.my, c = turns_.c, s = turns_.s;
    float sx = localScale_.x * (std::fabs(mx) < 1e-6f ? 0.0f : mx);
    float sy = localScale_.y * (std::fabs(my) < 1e-6f ? 0.0f : my);
    return {c * sx, s * sx, -s * sy, c * sy, localPosition_.x, localPosition_.y};
}

Affine2 Transform::worldMatrix() const {
    Affine2 m = localMatrix();
    for (Object* p = parent_; p; p = p->transform.parent_) m = p->transform.localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Affine2 m = worldMatrix();
    float z = localPosition_.z;
    for (Object* p = parent_; p; p = p->transform.parent_) z += p->transform.localPosition_.z;
    return {m.tx, m.ty, z};
}

void Transform::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    Vec3 parentPos = parent_->transform.position();
    Vec2 local = parent_->transform.worldMatrix().inverse().apply(world.xy());
    setLocalPosition({local.x, local.y, world.z - parentPos.z});
}

void Transform::setParent(Object* parent, bool keepWorldPosition) {
    if (parent == &owner_) return;
    for (Object* p = parent; p; p = p->transform.parent_)
        if (p == &owner_) return;  // never under its own descendant
    owner_.engine().mayStartMore();
    Vec3 world = position();
    Affine2 worldM = worldMatrix();
    if (parent_) {
        auto& siblings = parent_->transform.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &owner_), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->transform.children_.push_back(&owner_);
    if (keepWorldPosition) {
        // Keep the world position and, as far as a 2D matrix allows, the world scale.
        if (parent_) {
            Affine2 pm = parent_->transform.worldMatrix();
            float psx = pm.scaleX(), psy = pm.scaleY();
            float wsx = worldM.scaleX() * (worldM.mirrored() ? -1.0f : 1.0f);
            float wsy = worldM.scaleY();
            float pmir = pm.mirrored() ? -1.0f : 1.0f;
            if (psx != 0 && psy != 0) localScale_ = {wsx / psx * pmir, wsy / psy, localScale_.z};
        } else {
            localScale_ = {worldM.scaleX() * (worldM.mirrored() ? -1.0f : 1.0f), worldM.scaleY(), localScale_.z};
        }
        setPosition(world);
    } else {
        moved();
    }
}

void Transform::moved() {
    // Watchers of this object and of every object below hear of it (bodies follow before the next step).
    struct Walk {
        static void run(Object& o) {
            if (o.watched()) o.engine().objectMoved(o);
            for (Object* c : o.transform.children_) run(*c);
        }
    };
    Walk::run(owner_);
}

void Transform::setWorldPose(Vec2 world, float angleDeg) {
    Vec2 local = world;
    if (parent_) local = parent_->transform.worldMatrix().inverse().apply(world);
    localPosition_.x = local.x;
    localPosition_.y = local.y;

    auto worldAngle = [this] {
        Affine2 m = worldMatrix();
        return (m.a == 0 && m.b == 0) ? 0.0f : std::atan2(m.b, m.a) / kDegToRad;
    };
    float turn = std::remainder(angleDeg - worldAngle(), 360.0f);
    if (turn != 0) {
        // A mirror on the way turns the local angle the other way: try both senses, keep the closer.
        float before = localEuler_.z;
        localEuler_.z = before + turn;
        float missed = std::fabs(std::remainder(angleDeg - worldAngle(), 360.0f));
        localEuler_.z = before - turn;
        if (std::fabs(std::remainder(angleDeg - worldAngle(), 360.0f)) > missed) localEuler_.z = before + turn;
    }
    moved();
}

// ---- Object

Object::Object(Engine& engine, std::string n) : name(std::move(n)), engine_(engine) {}

Object::~Object() {
    // Components go first, last added first, while the object is still whole.
    while (!components_.empty()) components_.pop_back();
}

bool Object::active() const {
    for (const Object* o = this; o; o = o->transform.parent())
        if (!o->active_) return false;
    return true;
}

void Object::setActive(bool a) {
    if (active_ == a) return;
    active_ = a;
    if (a) engine_.mayStartMore();
    struct Walk {
        static void run(Object& o) {
            if (o.watched()) o.engine().objectActiveChanged(o);
            for (Object* c : o.transform.children()) run(*c);
        }
    };
    Walk::run(*this);
}

void Object::keepOnLoad() {
    // Only a root survives on its own; a child goes with its parent.
    Object* root = this;
    while (root->transform.parent()) root = root->transform.parent();
    root->keepOnLoad_ = true;
}

Component& Object::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.registerComponent(ref);
    return ref;
}

}  // namespace vs
