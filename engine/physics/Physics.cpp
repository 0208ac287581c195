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


b2BodyType box2dType(const BodyEntry& e) {
    if (!e.rigidBody) return b2_staticBody;
    switch (e.rigidBody->bodyType) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: break;
    }
    return b2_staticBody;
}

bool sameFrame(const Affine2& x, const Affine2& y) {
    constexpr float kTolerance = 1e-6f;
    return std::fabs(x.a - y.a) <= kTolerance && std::fabs(x.b - y.b) <= kTolerance &&
           std::fabs(x.c - y.c) <= kTolerance && std::fabs(x.d - y.d) <= kTolerance &&
           std::fabs(x.tx - y.tx) <= kTolerance && std::fabs(x.ty - y.ty) <= kTolerance;
}

bool finitePose(const BodyPose& p) {
    const Affine2& f = p.shapeFrame;
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.angle) &&
           std::isfinite(f.a) && std::isfinite(f.b) && std::isfinite(f.c) && std::isfinite(f.d);
}

int depthOf(const Object& o) {
    int depth = 0;
    for (Object* p = o.transform.parent(); p; p = p->transform.parent()) ++depth;
    return depth;
}

float degrees(float radians) { return radians / kDegToRad; }

}  // namespace

// ---- shared helpers

BodyPose poseOf(const Object& o) {
    Affine2 m = o.transform.worldMatrix();
    BodyPose pose;
    pose.position.Set(m.tx, m.ty);
    pose.angle = (m.a == 0 && m.b == 0) ? 0.0f : std::atan2(m.b, m.a);
    float c = std::cos(pose.angle), s = std::sin(pose.angle);
    // R(-angle) * world: the scale and mirror left for the shapes once the body carries the turn.
    pose.shapeFrame = {c * m.a + s * m.b, -s * m.a + c * m.b, c * m.c + s * m.d, -s * m.c + c * m.d, 0, 0};
    return pose;
}

uint16_t categoryBits(int layer) {
    // Box2D has 16 category bits for our 32 layers; every layer collides with every other anyway.
    return static_cast<uint16_t>(1u << (static_cast<unsigned>(layer) % 16u));
}

bool inMask(const Collider& c, uint32_t mask) {
    int layer = c.object().layer;
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

namespace {
const Object& partOwner(const Object& o) {
    for (const Object* p = &o; p; p = p->transform.parent())
        if (p->get<RigidBody>()) return *p;
    return o;
}

// One count for every world: a contact filter has no way back to its own (bumping it for all
// only costs the others a search each).
uint64_t partsStamp = 1;

const Object* partOf(const b2Fixture& f) {
    // By the collider's own entry: a shared body carries fixtures of many objects.
    Collider* c = colliderOf(&f);
    BodyEntry* e = c ? c->entry() : nullptr;
    if (!e || !e->object) return nullptr;
    const uint64_t stamp = partsStamp;
    if (e->partStamp != stamp || !e->part) {
        // Without a parent an object is its own part: no component search needed.
        e->part = e->object->transform.parent() ? &partOwner(*e->object) : e->object;
        e->partStamp = stamp;
    }
    return e->part;
}
}  // namespace

void partsChanged() { ++partsStamp; }
uint64_t partsVersion() { return partsStamp; }

bool samePart(const b2Fixture& a, const b2Fixture& b) {
    const Object* pa = partOf(a);
    const Object* pb = partOf(b);
    return pa && pa == pb;
}

Collider* colliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);  // Box2D has no const getter
}

bool OwnPartsFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    return !(colliderOf(a) && colliderOf(b) && samePart(*a, *b));
}

// ---- the bookkeeping

Physics::Impl::Impl(Engine& e) : engine(e), world(b2Vec2(0, kDefaultGravity)) {
    // Bodies at rest sleep: Box2D then leaves them out of its steps. Sleeping changes no result:
    // Box2D wakes a body when a force, a velocity, a new touch or a destroyed one reaches it, and
    // wakeAround() wakes what code changes behind its back (a teleport, a tile built or moved).
    // Triggers do not depend on it: the engine finds their overlaps itself, sleeping or not.
    world.SetContactFilter(&ownParts);
}

BodyEntry* Physics::Impl::find(const Object& o) const {
    auto it = byObject.find(&o);
    return it == byObject.end() ? nullptr : it->second;
}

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
    if (e.queued) dirty.erase(std::find(dirty.begin(), dirty.end(), &e));
    touchedEntries.erase(std::remove(touchedEntries.begin(), touchedEntries.end(), &e), touchedEntries.end());
    byObject.erase(e.object);
    watchedStale = true;
    entries.erase(e.order);  // e is gone from here on
}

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

void Physics::Impl::buildBody(BodyEntry& e) {
    destroyBody(e);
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
    e.previousStepPosition = e.stepPosition = {pose.position.x, pose.position.y};
    e.interpolated = moving(e) && rb->interpolate;
    touch(e);
}

namespace {
// Shapes larger than this lose float precision and trip the physics library's own asserts.
bool withinShapeLimit(Vec2 v) { return std::fabs(v.x) <= 2e4f && std::fabs(v.y) <= 2e4f; }
}  // namespace

void Physics::Impl::buildFixtures(BodyEntry& e) {
    touch(e);
    if (e.shared) {
        // Only its own shapes: the body carries its siblings' too.
        for (Collider* c : e.colliders) {
            if (c->fixture_) e.body->DestroyFixture(c->fixture_);
            c->fixture_ = nullptr;
        }
        e.shapeFrame = sharedFrame(e);
        e.needsFixtures = false;
        // A shared body cannot be switched off for one member: a hidden one keeps no shapes.
        if (!e.object->active()) return;
    } else {
        for (b2Fixture* f = e.body->GetFixtureList(); f;) {
            b2Fixture* next = f->GetNext();
            e.body->DestroyFixture(f);
            f = next;
        }
        e.shapeFrame = poseOf(*e.object).shapeFrame;
    }
    const Affine2& frame = e.shapeFrame;
    e.syncedLayer = e.object->layer;
    for (Collider* c : e.colliders) {
        c->fixture_ = nullptr;
        b2FixtureDef def;
        def.density = 1;  // only shapes the centre and inertia: the mass is set from RigidBody::mass
        def.friction = std::max(0.0f, c->friction);
        def.restitution = std::max(0.0f, c->bounciness);
        def.isSensor = c->isTrigger;
        def.filter.categoryBits = categoryBits(e.object->layer);
        def.filter.maskBits = 0xFFFF;
        def.userData.pointer = reinterpret_cast<uintptr_t>(c);

        const char* fault = nullptr;
        b2PolygonShape polygon;
        b2CircleShape circle;
        Vec2 offset = c->offset;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            Vec2 half{std::fabs(box->size.x) / 2, std::fabs(box->size.y) / 2};
            Vec2 edgeX = frame.applyVector({half.x * 2, 0});
            Vec2 edgeY = frame.applyVector({0, half.y * 2});
            float area = std::fabs(edgeX.x * edgeY.y - edgeX.y * edgeY.x);
            constexpr float kMinEdge = 2 * b2_linearSlop;
            if (!finite(offset) || !finite(edgeX) || !finite(edgeY)) {
                fault = "a size or offset that is not a number";
            } else if (!withinShapeLimit(frame.apply(offset)) || !withinShapeLimit(edgeX) || !withinShapeLimit(edgeY)) {
                fault = "a size or offset too large for the physics";
            } else if (edgeX.length() < kMinEdge || edgeY.length() < kMinEdge || area < kMinEdge * kMinEdge) {
                fault = "a box too small to collide";
            } else {
                b2Vec2 corners[4];
                const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int i = 0; i < 4; ++i) {
                    Vec2 p = frame.apply({offset.x + signs[i].x * half.x, offset.y + signs[i].y * half.y});
                    corners[i].Set(p.x, p.y);
                }
                polygon.Set(corners, 4);
                def.shape = &polygon;
            }
        } else if (auto* round = dynamic_cast<CircleCollider*>(c)) {
            float radius = std::fabs(round->radius) * std::max(frame.scaleX(), frame.scaleY());
            Vec2 center = frame.apply(offset);
            if (!finite(center) || !std::isfinite(radius)) {
                fault = "a radius or offset that is not a number";
            } else if (!withinShapeLimit(center) || !withinShapeLimit({radius, radius})) {
                fault = "a radius or offset too large for the physics";
            } else if (radius < b2_linearSlop) {
                fault = "a circle too small to collide";
            } else {
                circle.m_p.Set(center.x, center.y);
                circle.m_radius = radius;
                def.shape = &circle;
            }
        } else {
            fault = "a shape the physics does not know";
        }
        if (fault) {
            if (warnedColliders.insert(c->id_).second)
                log::warn("physics: a collider on '" + e.object->name + "' has " + fault + "; it is left out");
            continue;
        }
        c->fixture_ = e.body->CreateFixture(&def);
        c->sensor_ = def.isSensor;
    }
    applyMass(e);
    e.needsFixtures = false;
}

void Physics::Impl::applyMass(BodyEntry& e) {
    RigidBody* rb = e.rigidBody;
    if (!rb || !e.body) return;
    e.appliedMass = rb->mass;
    if (e.body->GetType() != b2_dynamicBody) return;
    float mass = rb->mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        log::warn("physics: RigidBody on '" + e.object->name + "' has mass " + std::to_string(mass) +
                  "; it weighs 1 instead");
        mass = 1;
    }
    e.body->ResetMassData();  // centre and inertia from the shapes
    b2MassData data;
    e.body->GetMassData(&data);
    float centerSq = b2Dot(data.center, data.center);
    if (data.mass > 0) {
        float inertiaAtCenter = data.I - data.mass * centerSq;
        data.I = inertiaAtCenter * (mass / data.mass) + mass * centerSq;
    } else {
        data.center.SetZero();
        data.I = 0;
    }
    data.mass = mass;
    e.body->SetMassData(&data);
}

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
            if (e->shared) buildFixtures(*e);
            else if (e->body) e->body->SetEnabled(e->object->active());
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
            if (still && e.colliders.size() == 1) stillWatched.push_back({&e, e.rigidBody, e.colliders.front()});
            else watched.push_back(&e);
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
        if (entry->body && moving(*entry) && entry->body->IsEnabled())
            byDepth.emplace_back(depthOf(*entry->object), entry);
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

// ---- Physics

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
                } catch (...) {
                }
                if (l < 0 || l >= Layers::kCount || !layerName.is_string())
                    throw std::runtime_error("layers: layer '" + num + "' must be 0-31 with a name");
                layers.setName(l, layerName.get<std::string>());
            }
        } else {
            throw std::runtime_error(key + ": unknown key");
        }
    }
}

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
    if (e.rigidBody) {
        log::warn("physics: '" + body.object().name + "' has a second RigidBody; only the first is used");
        return;
    }
    body.registered_ = true;
    e.rigidBody = &body;
    impl_->destroyBody(e);  // a fixed body made for its colliders becomes this one
    e.needsBody = true;
    impl_->queue(e);
}

void Physics::add(Collider& collider) {
    impl_->watchedStale = true;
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
    if (collider.fixture_ && e->body) e->body->DestroyFixture(collider.fixture_);
    collider.fixture_ = nullptr;
    e->needsFixtures = true;  // the mass is spread over what is left
    impl_->queue(*e);
    impl_->dropIfEmpty(*e);
}

}  // namespace vs
