#pragma once
#include "engine/core/Component.h"

class b2Fixture;

namespace vs {

struct BodyEntry;
template <class T>
class Schema;

// A shape on an object. Its size follows the object's absolute world scale. An object with
// colliders and no RigidBody is fixed where its transform puts it (moved by code only).
class Collider : public Component {
public:
    ~Collider() override;

    Vec2 offset{};
    bool isTrigger = false;
    float friction = 0;
    float bounciness = 0;

    const std::string& tag() const { return object().tag; }
    void onCreate() override;
    b2Fixture* fixture() const { return fixture_; }
    uint64_t id() const { return id_; }          // creation order, for stable query results
    BodyEntry* entry() const { return entry_; }  // the physics module's record of its object

protected:
    friend class Physics;
    b2Fixture* fixture_ = nullptr;
    uint64_t id_ = 0;
    BodyEntry* entry_ = nullptr;  // its object's physics bookkeeping, while registered
    bool sensor_ = false;         // what its fixture was last told about isTrigger
};

class BoxCollider : public Collider {
public:
    static void describe(Schema<BoxCollider>& s);
    Vec2 size{1, 1};
};

class CircleCollider : public Collider {
public:
    static void describe(Schema<CircleCollider>& s);
    float radius = 0.5f;
};

}  // namespace vs
