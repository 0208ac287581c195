#pragma once
#include "engine/core/Component.h"
#include "engine/data/FieldIO.h"

class b2Body;

namespace vs {

template <class T>
class Schema;

enum class BodyType { Static, Kinematic, Dynamic };

template <>
struct FieldIO<BodyType> {  // "static" | "kinematic" | "dynamic"
    static void read(const json& j, BodyType& out, LoadContext& ctx);
    static json write(const BodyType& t);
};

struct Constraints {
    bool freezeX = false;
    bool freezeY = false;
    bool freezeRotation = true;
};

// A physics body (1 unit = 1 m). Dynamic bodies fall and collide; kinematic ones move only by
// their velocity or by code; static ones stay put. Colliders on the same object shape it.
class RigidBody : public Component {
public:
    ~RigidBody() override;
    static void describe(Schema<RigidBody>& s);

    BodyType bodyType = BodyType::Dynamic;
    float mass = 1;
    float gravityScale = 1;
    bool freezeX = false;
    bool freezeY = false;
    bool freezeRotation = true;
    bool interpolate = true;  // draw between the last two steps

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // A continuous force over the next physics step: Δv = F / m × step.
    void addForce(Vec2 force);
    Constraints constraints() const { return {freezeX, freezeY, freezeRotation}; }
    void setConstraints(Constraints c);

    void onCreate() override;
    b2Body* body() const { return body_; }

private:
    friend class Physics;
    b2Body* body_ = nullptr;
    Vec2 pendingVelocity_{};  // set before the body exists
    Vec2 pendingForce_{};
    Vec2 frozenPosition_{};    // where a frozen axis is held
    bool registered_ = false;  // onCreate has handed it to Physics
};

}  // namespace vs
