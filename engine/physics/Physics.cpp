// The physics module as the engine meets it: the scene's "physics" section, the fixed step, the
// notices of moved and hidden objects, and the bodies and colliders that come and go. The
// bookkeeping underneath lives beside it: PhysicsBodies, PhysicsSharedBodies, PhysicsFixtures,
// PhysicsSync, PhysicsParts, PhysicsTriggers and PhysicsQueries.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace vs {
namespace {

constexpr float kDefaultGravity = -9.81f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace
}  // namespace vs

// Box2D reads the wall clock some six times per island per step, for a profile the engine never
// reads: a sixth of a headless step went to those clock reads. A shared Box2D calls its timer
// through the symbol table, so these, defined in every program that steps a world, take its
// place (a static Box2D, the browser's, keeps its own); no step reads the time, so nothing plays
// differently.
#ifdef B2_SHARED
b2Timer::b2Timer() { Reset(); }
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }
#endif

namespace vs {

Physics::Impl::Impl(Engine& e) : engine(e), world(b2Vec2(0, kDefaultGravity)) {
    // Bodies at rest sleep: Box2D then leaves them out of its steps. Sleeping changes no result:
    // Box2D wakes a body when a force, a velocity, a new touch or a destroyed one reaches it, and
    // wakeAround() wakes what code changes behind its back (a teleport, a tile built or moved).
    // Triggers do not depend on it: the engine finds their overlaps itself, sleeping or not.
    world.SetContactFilter(&ownParts);
}

Physics::Physics(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

namespace {
Vec2 readVec2(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw std::runtime_error("expected [x, y], got " + j.dump());
    return {j[0].get<float>(), j[1].get<float>()};
}
}  // namespace

void Physics::start(Engine& engine) {
    engine.watchObjects(*this);
    ObjectValue velocity;
    // read and write use the RigidBody without a null test, so they need an object for which this
    // returns true.
    velocity.has = [](const Object& o) { return o.get<RigidBody>() != nullptr; };
    velocity.needs = "RigidBody";
    velocity.read = [](Object& o) {
        Vec2 v = o.get<RigidBody>()->velocity();
        return nlohmann::json::array({v.x, v.y});
    };
    velocity.write = [](Object& o, const nlohmann::json& j) { o.get<RigidBody>()->setVelocity(readVec2(j)); };
    engine.addObjectValue("velocity", std::move(velocity));
}

void Physics::readSceneSection(const nlohmann::json& section) {
    // Every scene starts from the defaults; its section changes what it names.
    Layers& layers = impl_->engine.layers();
    layers.clear();
    setGravity({0, kDefaultGravity});
    if (section.is_null()) return;
    if (!section.is_object()) throw std::runtime_error("expected an object");
    for (auto& [key, value] : section.items()) {
        if (key == "gravity") {
            try {
                setGravity(readVec2(value));
            } catch (const std::exception& e) {
                throw std::runtime_error("gravity: " + std::string(e.what()));
            }
        } else if (key == "layers") {
            if (!value.is_object()) throw std::runtime_error("layers: expected {\"8\": \"Floor\"}");
            for (auto& [num, layerName] : value.items()) {
                int l = -1;
                try {
                    size_t used = 0;
                    l = std::stoi(num, &used);
                    if (used != num.size()) l = -1;
                } catch (...) {}
                if (l < 0 || l >= Layers::kCount || !layerName.is_string())
                    throw std::runtime_error("layers: layer '" + num + "' must be 0-31 with a name");
                layers.setName(l, layerName.get<std::string>());
            }
        } else {
            throw std::runtime_error(key + ": unknown key");
        }
    }
}

// On false neither output is written. Either pointer may be null when the caller needs only the
// answer.
bool Physics::interpolated(const Object& object, Vec2* previous, Vec2* current) const {
    if (!object.watched()) return false;
    BodyEntry* e = impl_->find(object);
    if (!e || !e->interpolated) return false;
    if (previous) *previous = e->previousStepPosition;
    if (current) *current = e->stepPosition;
    return true;
}

Affine2 Physics::drawMatrix(const Object& object, float alpha) const {
    // The chain below the nearest body drawn between steps keeps its offsets; the body itself is
    // drawn between its last two step positions.
    Affine2 below{};
    // Walks upward and gathers local matrices in below. For a body that went from (0, 0) to (2,
    // 0), alpha 0.5 gives (1, 0), and a child at local (0, 1) is drawn at (1, 1) if the body has
    // no turn or scale. Only the position is blended; turn and scale are the current ones.
    for (const Object* o = &object; o; o = o->transform.parent()) {
        Vec2 from, to;
        if (interpolated(*o, &from, &to)) {
            Affine2 body = o->transform.worldMatrix();
            Vec2 p = from + (to - from) * alpha;
            body.tx = p.x;
            body.ty = p.y;
            return body * below;
        }
        below = o->transform.localMatrix() * below;
    }
    return below;
}

Physics::~Physics() {
    // Components that outlive the world must not reach into it.
    for (auto& [order, e] : impl_->entries) {
        for (Collider* c : e->colliders) {
            c->fixture_ = nullptr;
            // With an id of 0, ~Collider() does not call the module.
            c->id_ = 0;
            c->entry_ = nullptr;
        }
        if (e->rigidBody) {
            e->rigidBody->body_ = nullptr;
            e->rigidBody->registered_ = false;
        }
        e->object->setWatched(false);
    }
}

void Physics::setGravity(Vec2 g) {
    if (!finite(g)) {
        log::warn("physics: ignored a gravity that is not a number");
        return;
    }
    impl_->world.SetGravity(b2Vec2(g.x, g.y));
}

Vec2 Physics::gravity() const {
    b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

b2World& Physics::world() { return impl_->world; }

void Physics::flush() { impl_->flush(); }

void Physics::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Impl& p = *impl_;
    p.flush();
    p.syncFields();
    p.holdFrozenAxes(false);
    for (BodyEntry* e : p.movers) e->awakeBeforeStep = e->body->IsAwake();
    p.world.Step(dt, kVelocityIterations, kPositionIterations);
    p.holdFrozenAxes(true);
    p.writeBack();
    p.flush();  // bodies carried along by their parents
    p.findTriggerPairs();
    p.recordDrawPositions();
    p.movers.clear();  // a list kept past the step could outlive what it points at
    p.sensors.clear();
}

void Physics::objectMoved(Object& object) {
    if (impl_->writingBack) return;
    BodyEntry* e = impl_->find(object);
    if (!e) return;
    e->partStamp = 0;  // it may have a new parent
    e->moved = e->teleported = true;
    impl_->queue(*e);
    // Set at once and not left to the flush, so a draw before the next step does not blend from
    // the old place.
    e->previousStepPosition = e->stepPosition = object.transform.position().xy();
}

void Physics::objectActiveChanged(Object& object) {
    // Object::setActive sends this for each object of the subtree that has a body.
    BodyEntry* e = impl_->find(object);
    if (!e) return;
    e->activeChanged = true;
    impl_->queue(*e);
}

void Physics::add(RigidBody& body) {
    impl_->watchedStale = true;
    partsChanged();
    if (body.registered_) return;
    BodyEntry& e = impl_->entryFor(body.object());
    // The second component never gets registered_, so its later removal returns early and leaves
    // the first in use.
    if (e.rigidBody) {
        log::warn("physics: '" + body.object().name + "' has a second RigidBody; only the first is used");
        return;
    }
    body.registered_ = true;
    e.rigidBody = &body;
    impl_->destroyBody(e);  // a fixed body made for its colliders becomes this one
    // destroyBody() sets this only when there was a body to destroy.
    e.needsBody = true;
    impl_->queue(e);
}

void Physics::add(Collider& collider) {
    impl_->watchedStale = true;
    // An id other than 0 means the collider is registered already, so a repeated call adds
    // nothing.
    if (collider.id_ != 0) return;
    collider.id_ = impl_->nextColliderId++;
    impl_->colliders.emplace(collider.id_, &collider);
    BodyEntry& e = impl_->entryFor(collider.object());
    collider.entry_ = &e;
    e.colliders.push_back(&collider);
    e.needsFixtures = true;
    impl_->queue(e);
}

void Physics::remove(RigidBody& body) {
    impl_->watchedStale = true;
    partsChanged();
    if (!body.registered_) return;
    body.registered_ = false;
    BodyEntry* e = impl_->find(body.object());
    if (!e || e->rigidBody != &body) return;
    // Runs while e->rigidBody is still set, because destroyBody() clears the component's body
    // pointer through it. Colliders that remain get a fixed body at the next flush.
    impl_->destroyBody(*e);
    e->rigidBody = nullptr;
    body.body_ = nullptr;
    impl_->queue(*e);
    impl_->dropIfEmpty(*e);
}

void Physics::remove(Collider& collider) {
    impl_->watchedStale = true;
    if (collider.id_ == 0) return;
    impl_->forgetCollider(collider.id_);
    impl_->colliders.erase(collider.id_);
    impl_->warnedColliders.erase(collider.id_);
    collider.id_ = 0;
    collider.entry_ = nullptr;
    BodyEntry* e = impl_->find(collider.object());
    if (!e) return;
    e->colliders.erase(std::remove(e->colliders.begin(), e->colliders.end(), &collider), e->colliders.end());
    // On a shared body only this one fixture goes; the siblings keep theirs.
    if (collider.fixture_ && e->body) e->body->DestroyFixture(collider.fixture_);
    collider.fixture_ = nullptr;
    e->needsFixtures = true;  // the mass is spread over what is left
    impl_->queue(*e);
    // Comes last because it may free the entry, taking it out of dirty again.
    impl_->dropIfEmpty(*e);
}

}  // namespace vs
