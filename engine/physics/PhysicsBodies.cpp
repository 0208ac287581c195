// Each object's entry in the physics module, and its own Box2D body built from its RigidBody and
// transform (or a place on its parent's shared body), then taken down again.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace vs {

// Null means the object has no entry yet; entryFor relies on that to decide whether to make one.
BodyEntry* Physics::Impl::find(const Object& o) const {
    auto it = byObject.find(&o);
    return it == byObject.end() ? nullptr : it->second;
}

// The entries map owns the entry while byObject only points at it, so dropIfEmpty has to clear
// both. A new entry is queued at once because it starts with needsBody set.
BodyEntry& Physics::Impl::entryFor(Object& o) {
    if (BodyEntry* e = find(o)) return *e;
    auto entry = std::make_unique<BodyEntry>();
    entry->object = &o;
    entry->order = nextEntryOrder++;
    BodyEntry& e = *entry;
    entries.emplace(e.order, std::move(entry));
    byObject[&o] = &e;
    o.setWatched(true);
    queue(e);
    return e;
}

// The flag keeps an entry in the list at most once, which dropIfEmpty counts on when it erases a
// single match.
void Physics::Impl::queue(BodyEntry& e) {
    if (e.queued) return;
    e.queued = true;
    dirty.push_back(&e);
}

void Physics::Impl::destroyBody(BodyEntry& e) {
    if (!e.body) return;
    if (e.shared) {
        leaveShared(e);
        return;
    }
    touch(e);
    // DestroyBody frees the fixtures along with the body, so the pointers held by the colliders
    // and the RigidBody are cleared with it.
    for (Collider* c : e.colliders) c->fixture_ = nullptr;
    if (e.rigidBody) e.rigidBody->body_ = nullptr;
    world.DestroyBody(e.body);
    e.body = nullptr;
    e.needsBody = true;
}

void Physics::Impl::dropIfEmpty(BodyEntry& e) {
    if (e.rigidBody || !e.colliders.empty()) return;
    destroyBody(e);
    e.object->setWatched(false);
    // The raw pointers in these lists and in byObject must go before the last erase frees the
    // entry.
    if (e.queued) dirty.erase(std::find(dirty.begin(), dirty.end(), &e));
    touchedEntries.erase(std::remove(touchedEntries.begin(), touchedEntries.end(), &e), touchedEntries.end());
    byObject.erase(e.object);
    watchedStale = true;
    entries.erase(e.order);  // e is gone from here on
}

void Physics::Impl::buildBody(BodyEntry& e) {
    destroyBody(e);
    // When joinShared returns false, the object falls through to a body of its own.
    if (const Object* owner = sharedOwnerFor(e))
        if (joinShared(e, *owner)) return;
    Object& o = *e.object;
    RigidBody* rb = e.rigidBody;
    BodyPose pose = poseOf(o);
    if (!finitePose(pose)) {
        log::warn("physics: '" + o.name + "' has a transform that is not a number; its body starts at the origin");
        pose = BodyPose{};
    }
    b2BodyDef def;
    def.type = box2dType(e);
    def.position = pose.position;
    def.angle = pose.angle;
    def.fixedRotation = rb ? rb->freezeRotation : true;
    def.gravityScale = rb ? rb->gravityScale : 1.0f;
    def.linearDamping = 0;
    def.angularDamping = 0;
    def.enabled = o.active();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    e.syncedType = def.type;
    e.syncedGravity = def.gravityScale;
    e.syncedFixedRotation = def.fixedRotation;
    if (rb && finite(rb->pendingVelocity_)) def.linearVelocity.Set(rb->pendingVelocity_.x, rb->pendingVelocity_.y);
    e.body = world.CreateBody(&def);
    e.needsBody = false;
    // The pose was read just now, so it already includes any move still waiting.
    e.moved = e.teleported = false;
    e.heldX = e.heldY = false;
    buildFixtures(e);
    if (rb) {
        rb->body_ = e.body;
        if (rb->pendingForce_ != Vec2{}) e.body->ApplyForceToCenter(b2Vec2(rb->pendingForce_.x, rb->pendingForce_.y), true);
        rb->pendingVelocity_ = {};
        rb->pendingForce_ = {};
        rb->frozenPosition_ = {pose.position.x, pose.position.y};
    }
    // Both positions start equal, so drawing between steps does not sweep in from the origin.
    e.previousStepPosition = e.stepPosition = {pose.position.x, pose.position.y};
    // moving() is false without a RigidBody, so rb is not read when null.
    e.interpolated = moving(e) && rb->interpolate;
    touch(e);
}

}  // namespace vs
