#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"

class b2World;

namespace vs {

class Collider;
class Engine;
class Object;
class RigidBody;

struct RayHit {
    Collider* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    bool startedInside = false;  // the ray's origin lies in the collider (distance 0)
};

enum class RayTouch { None, Inside, Along };  // no hit; its origin lies in a collider; it meets one

// One Box2D world for the engine, with what Box2D leaves out: trigger begin events for every
// pair of bodies (kinematic and static ones too), layer masks on queries, rays that start inside
// a collider, and drawing between steps. The parts of one rigid thing (a RigidBody's object and
// its children's colliders that have no RigidBody of their own) neither push nor trigger each other.
// As an engine module it reads the scene's "physics" section (gravity, layer names), steps after
// the components' onPhysicsStep, and gives PATHs OBJECT.velocity.
class Physics : public Module {
public:
    explicit Physics(Engine& engine);
    ~Physics() override;

    void setGravity(Vec2 g);
    Vec2 gravity() const;

    // Every collider overlapping the circle whose object's layer is in the mask, in creation order.
    std::vector<Collider*> overlapCircle(Vec2 center, float radius, uint32_t layerMask);
    // The first collider along the ray. A ray that starts inside a collider hits it at distance
    // 0; a ray of length 0 is a point test.
    std::optional<RayHit> raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask);
    // Whether raycast would hit, and whether from inside, in one search of the world: for the
    // probes that need no more than that (a walker's feet, a tile's neighbours).
    RayTouch rayTouch(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask);

    // Where to draw an object between the last two steps (alpha 0..1 of the way): its world
    // matrix with the nearest moving body at or above it drawn between its step positions.
    Affine2 drawMatrix(const Object& object, float alpha) const;
    // True while the object's body is drawn between steps; with its last two step positions.
    bool interpolated(const Object& object, Vec2* previous = nullptr, Vec2* current = nullptr) const;

    // ---- engine side
    void start(Engine& engine) override;
    std::string_view sceneSection() const override { return "physics"; }
    void readSceneSection(const nlohmann::json& section) override;
    void physicsStep(float dt) override {
        step(dt);
        deliverTriggers();
    }
    // Code set this object's transform (or a parent's): its body follows before the next step.
    void objectMoved(Object& object) override;
    void objectActiveChanged(Object& object) override;
    // One fixed step: moved transforms into bodies, Box2D's step, bodies back into transforms,
    // then the trigger pairs that began are found (delivered by deliverTriggers()).
    void step(float dt);
    void deliverTriggers();
    void add(RigidBody& body);
    void add(Collider& collider);
    void remove(RigidBody& body);
    void remove(Collider& collider);
    // Builds bodies and fixtures that are waiting, so that a just-spawned body can be used.
    void flush();
    b2World& world();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vs
