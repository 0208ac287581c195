// Fixed colliders under one parent that has no RigidBody share one static body placed at that
// parent: joining it, leaving it, and following the parent when it moves.
#include "engine/physics/PhysicsImpl.h"

namespace vs {

const Object* Physics::Impl::sharedOwnerFor(const BodyEntry& e) const {
    if (e.rigidBody) return nullptr;
    const Object* parent = e.object->transform.parent();
    for (const Object* p = parent; p; p = p->transform.parent())
        if (p->get<RigidBody>()) return nullptr;  // carried by a body: it follows on its own
    return parent;
}

// The owner's scale and mirror, then the member's place under it: the body frame of its shapes.
Affine2 Physics::Impl::sharedFrame(const BodyEntry& e) const {
    return e.shared->pose.shapeFrame * e.object->transform.localMatrix();
}

void Physics::Impl::placeShared(SharedBody& sb) {
    BodyPose pose = poseOf(*sb.owner);
    if (!finitePose(pose)) return;  // its members warn for themselves
    if (pose.position != sb.pose.position || pose.angle != sb.pose.angle) sb.body->SetTransform(pose.position, pose.angle);
    sb.pose = pose;
}

bool Physics::Impl::joinShared(BodyEntry& e, const Object& owner) {
    if (!finitePose(poseOf(*e.object)) || !finitePose(poseOf(owner))) return false;  // its own body warns
    std::unique_ptr<SharedBody>& slot = shared[&owner];
    if (!slot) {
        slot = std::make_unique<SharedBody>();
        slot->owner = &owner;
        slot->pose = poseOf(owner);
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = slot->pose.position;
        def.angle = slot->pose.angle;
        slot->body = world.CreateBody(&def);
    } else {
        placeShared(*slot);
    }
    ++slot->members;
    e.shared = slot.get();
    e.body = slot->body;
    e.needsBody = false;
    e.moved = e.teleported = false;
    e.heldX = e.heldY = false;
    buildFixtures(e);
    Affine2 m = e.object->transform.worldMatrix();
    e.previousStepPosition = e.stepPosition = {m.tx, m.ty};
    e.interpolated = false;
    return true;
}

void Physics::Impl::leaveShared(BodyEntry& e) {
    touch(e);
    SharedBody* sb = e.shared;
    for (Collider* c : e.colliders) {
        if (c->fixture_) sb->body->DestroyFixture(c->fixture_);
        c->fixture_ = nullptr;
    }
    e.shared = nullptr;
    e.body = nullptr;
    e.needsBody = true;
    if (--sb->members > 0) return;
    world.DestroyBody(sb->body);
    shared.erase(sb->owner);  // sb is gone from here on
}

}  // namespace vs
