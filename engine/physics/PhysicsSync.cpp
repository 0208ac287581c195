// Keeping bodies and objects in step: what code changed reaches the bodies before a step (moves,
// fields, frozen axes, waking what slept), and what the step moved goes back into the transforms.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsImpl.h"

namespace vs {
namespace {

bool sameFrame(const Affine2& x, const Affine2& y) {
    constexpr float kTolerance = 1e-6f;
    return std::fabs(x.a - y.a) <= kTolerance && std::fabs(x.b - y.b) <= kTolerance && std::fabs(x.c - y.c) <= kTolerance &&
           std::fabs(x.d - y.d) <= kTolerance && std::fabs(x.tx - y.tx) <= kTolerance && std::fabs(x.ty - y.ty) <= kTolerance;
}

int depthOf(const Object& o) {
    int depth = 0;
    for (Object* p = o.transform.parent(); p; p = p->transform.parent()) ++depth;
    return depth;
}

float degrees(float radians) { return radians / kDegToRad; }

}  // namespace

void Physics::Impl::applyMove(BodyEntry& e) {
    bool teleport = e.teleported;
    e.moved = e.teleported = false;
    if (!e.body) return;
    touch(e);
    Object& o = *e.object;
    BodyPose pose = poseOf(o);
    if (!finitePose(pose)) {
        log::warn("physics: '" + o.name + "' was moved to a transform that is not a number; its body stays");
        return;
    }
    const Object* owner = sharedOwnerFor(e);
    if (owner != (e.shared ? e.shared->owner : nullptr)) {
        buildBody(e);  // re-parented, or a RigidBody came or went above: it belongs elsewhere now
        return;
    }
    if (e.shared) {
        placeShared(*e.shared);  // the owner may have moved
        if (!sameFrame(sharedFrame(e), e.shapeFrame)) buildFixtures(e);
        return;
    }
    if (!sameFrame(pose.shapeFrame, e.shapeFrame)) buildFixtures(e);
    e.body->SetTransform(pose.position, pose.angle);
    Vec2 at{pose.position.x, pose.position.y};
    if (e.rigidBody) e.rigidBody->frozenPosition_ = at;
    if (teleport) e.previousStepPosition = e.stepPosition = at;
}

void Physics::Impl::flush() {
    if (dirty.empty() || world.IsLocked()) return;
    // Swapped, not moved: both lists keep their room, and a walker's move each step allocates nothing.
    std::vector<BodyEntry*>& list = flushing;
    list.clear();
    list.swap(dirty);
    std::sort(list.begin(), list.end(), [](const BodyEntry* a, const BodyEntry* b) { return a->order < b->order; });
    for (BodyEntry* e : list) e->queued = false;
    for (BodyEntry* e : list) {
        if (e->needsBody) {
            buildBody(*e);
        } else {
            if (e->needsFixtures) buildFixtures(*e);
            if (e->moved) applyMove(*e);
        }
        if (e->activeChanged) {
            e->activeChanged = false;
            touch(*e);
            if (e->shared)
                buildFixtures(*e);
            else if (e->body)
                e->body->SetEnabled(e->object->active());
        }
        wakeAround(*e);
    }
}

namespace {
// Wakes every sleeping body whose shapes it is asked about.
class WakeSleepers : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* f) override {
        b2Body* body = f->GetBody();
        if (!f->IsSensor() && body->GetType() != b2_staticBody && !body->IsAwake()) body->SetAwake(true);
        return true;
    }
};
}  // namespace

void Physics::Impl::wakeAround(BodyEntry& e) {
    b2Body* body = e.body;
    if (!body || !body->IsEnabled()) return;
    body->SetAwake(true);  // a static body stays as it is
    // What rested against it: a trigger's touch moves nothing, so it wakes nothing.
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        const b2Contact& k = *edge->contact;
        if (k.IsTouching() && !k.GetFixtureA()->IsSensor() && !k.GetFixtureB()->IsSensor()) edge->other->SetAwake(true);
    }
    // Box2D updates no contact between a static body and one asleep: what a static shape now
    // overlaps is woken here. An awake body's new contacts wake their sleepers themselves.
    if (body->GetType() != b2_staticBody) return;
    WakeSleepers wake;
    for (Collider* c : e.colliders) {
        b2Fixture* f = c->fixture_;
        if (!f || f->IsSensor()) continue;
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        world.QueryAABB(&wake, box);
    }
}

// Fields a game may set on a live body take effect at the next step.
void Physics::Impl::syncFields() {
    movers.clear();
    sensors.clear();
    if (watchedStale) {
        // Only bodies with a RigidBody or a trigger can change between steps; the many fixed
        // tiles are left out of the per-step walk. Static ones with one collider (a tower's tiles)
        // are kept as a compact record of what the check reads.
        watched.clear();
        stillWatched.clear();
        for (auto& [order, entry] : entries) {
            BodyEntry& e = *entry;
            bool trigger = false;
            for (Collider* c : e.colliders) trigger = trigger || c->isTrigger;
            if (!e.rigidBody && !trigger) continue;
            bool still = e.body && e.syncedType == b2_staticBody && (!e.rigidBody || e.rigidBody->bodyType == BodyType::Static);
            if (still && e.colliders.size() == 1)
                stillWatched.push_back({&e, e.rigidBody, e.colliders.front()});
            else
                watched.push_back(&e);
        }
        watchedStale = false;
    }
    for (BodyEntry* entry : watched) syncEntry(*entry);
    bool startedMoving = false;
    for (const StillWatch& w : stillWatched) {
        Collider& c = *w.collider;
        if (w.rigidBody && w.rigidBody->bodyType != BodyType::Static) {
            syncEntry(*w.entry);  // no longer static: the full check, and a place in the full list
            startedMoving = true;
            continue;
        }
        b2Fixture* f = c.fixture_;
        if (!f) continue;
        if (c.sensor_ != c.isTrigger) {
            f->SetSensor(c.isTrigger);
            c.sensor_ = c.isTrigger;
            touch(*w.entry);
        }
        if (c.isTrigger) sensors.push_back(&c);
    }
    if (startedMoving) {
        watchedStale = true;
        std::sort(movers.begin(), movers.end(), [](const BodyEntry* a, const BodyEntry* b) { return a->order < b->order; });
    }
}

void Physics::Impl::syncEntry(BodyEntry& e) {
    if (!e.body) return;
    RigidBody* rb = e.rigidBody;
    // A body that stays static needs only its type and trigger flags watched: its mass, gravity,
    // turning and layer move nothing, and are synced in the step it stops being static.
    bool staysStatic = e.syncedType == b2_staticBody && (!rb || rb->bodyType == BodyType::Static);
    if (rb && !staysStatic) {
        bool massStale = rb->mass != e.appliedMass;
        b2BodyType type = box2dType(e);
        if (e.syncedType != type) {
            e.body->SetType(type);
            e.syncedType = type;
            e.interpolated = moving(e) && rb->interpolate;
            massStale = true;
        }
        if (e.syncedGravity != rb->gravityScale) {
            e.body->SetGravityScale(rb->gravityScale);
            e.syncedGravity = rb->gravityScale;
            e.body->SetAwake(true);  // a sleeping body would not feel its new weight
        }
        if (e.syncedFixedRotation != rb->freezeRotation) {
            e.body->SetFixedRotation(rb->freezeRotation);
            e.syncedFixedRotation = rb->freezeRotation;
            massStale = true;
        }
        if (massStale) {
            applyMass(e);
            e.body->SetAwake(true);
        }
    }
    if (moving(e)) movers.push_back(&e);
    bool layerChanged = !staysStatic && e.syncedLayer != e.object->layer;
    if (layerChanged) e.syncedLayer = e.object->layer;
    for (Collider* c : e.colliders) {
        b2Fixture* f = c->fixture_;
        if (!f) continue;
        if (c->sensor_ != c->isTrigger) {
            f->SetSensor(c->isTrigger);
            c->sensor_ = c->isTrigger;
            touch(e);
        }
        if (c->isTrigger) sensors.push_back(c);
        if (layerChanged) {
            b2Filter filter = f->GetFilterData();
            filter.categoryBits = categoryBits(e.syncedLayer);
            f->SetFilterData(filter);
        }
    }
}

// Box2D has no frozen axes: the velocity along one is zeroed before the step and the position
// put back after it.
void Physics::Impl::holdFrozenAxes(bool afterStep) {
    for (BodyEntry* entry : movers) {
        BodyEntry& e = *entry;
        RigidBody* rb = e.rigidBody;
        if (!e.body || !moving(e)) continue;
        b2Vec2 p = e.body->GetPosition();
        if (!afterStep) {
            if (rb->freezeX && !e.heldX) rb->frozenPosition_.x = p.x;
            if (rb->freezeY && !e.heldY) rb->frozenPosition_.y = p.y;
            e.heldX = rb->freezeX;
            e.heldY = rb->freezeY;
        }
        if (!e.heldX && !e.heldY) continue;
        b2Vec2 v = e.body->GetLinearVelocity();
        if (e.heldX) v.x = 0;
        if (e.heldY) v.y = 0;
        e.body->SetLinearVelocity(v);
        if (afterStep) {
            b2Vec2 held(e.heldX ? rb->frozenPosition_.x : p.x, e.heldY ? rb->frozenPosition_.y : p.y);
            if (held != p) {
                e.body->SetTransform(held, e.body->GetAngle());
                touch(e);  // put back after Box2D paired its shapes
            }
        }
    }
}

// Bodies that moved write their pose into their transforms, parents before children; children
// with bodies of their own that the step did not move are carried along with their parent.
void Physics::Impl::writeBack() {
    std::vector<std::pair<int, BodyEntry*>>& byDepth = writeOrder;
    byDepth.clear();
    for (BodyEntry* entry : movers)
        if (entry->body && moving(*entry) && entry->body->IsEnabled()) byDepth.emplace_back(depthOf(*entry->object), entry);
    auto shallower = [](auto& a, auto& b) { return a.first < b.first; };
    if (!std::is_sorted(byDepth.begin(), byDepth.end(), shallower))  // most bodies have no parent
        std::stable_sort(byDepth.begin(), byDepth.end(), shallower);

    for (auto& [depth, e] : byDepth) {
        Object& o = *e->object;
        b2Vec2 p = e->body->GetPosition();
        float angle = e->body->GetAngle();
        Affine2 m = o.transform.worldMatrix();
        float current = (m.a == 0 && m.b == 0) ? 0.0f : std::atan2(m.b, m.a);
        bool turned = std::remainder(angle - current, 2 * b2_pi) != 0;
        if (m.tx == p.x && m.ty == p.y && !turned) continue;
        writingBack = true;
        if (!o.transform.parent() && angle == current) {
            // A root that did not turn: its world position is its local one, nothing to work out.
            Vec3 local = o.transform.localPosition();
            o.transform.setLocalPosition({p.x, p.y, local.z});
        } else {
            o.transform.setWorldPose({p.x, p.y}, degrees(angle));
        }
        writingBack = false;
        e->moved = e->teleported = false;
        if (o.transform.children().empty()) continue;
        std::vector<Object*> stack(o.transform.children().begin(), o.transform.children().end());
        while (!stack.empty()) {
            Object* child = stack.back();
            stack.pop_back();
            if (BodyEntry* c = find(*child)) {
                c->moved = true;
                queue(*c);
            }
            stack.insert(stack.end(), child->transform.children().begin(), child->transform.children().end());
        }
    }
}

void Physics::Impl::recordDrawPositions() {
    for (BodyEntry* entry : movers) {
        BodyEntry& e = *entry;
        if (!e.body) continue;
        e.interpolated = moving(e) && e.rigidBody->interpolate;
        if (!e.interpolated) continue;
        b2Vec2 p = e.body->GetPosition();
        e.previousStepPosition = e.stepPosition;
        e.stepPosition = {p.x, p.y};
    }
}

}  // namespace vs
