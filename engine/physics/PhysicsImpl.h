#pragma once
// The physics module's own bookkeeping, shared by its .cpp files only.
#include <box2d/box2d.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace vs {

// Where an object's body goes: its world origin, the angle of its x axis, and what is left of
// the world matrix once that rotation is taken out (scale and mirror, applied to the shapes).
struct BodyPose {
    b2Vec2 position{0, 0};
    float angle = 0;
    Affine2 shapeFrame{};
};
BodyPose poseOf(const Object& o);

struct SharedBody;

// One object that has a Box2D body: its RigidBody (if any) and its colliders.
struct BodyEntry {
    Object* object = nullptr;
    RigidBody* rigidBody = nullptr;    // none: a static body placed by the transform
    std::vector<Collider*> colliders;  // creation order
    b2Body* body = nullptr;            // its own, or the shared one it has fixtures on
    // What the body and its fixtures were last given, so each step compares fields, not Box2D's
    // state (next to the fields above: the per-step check reads one cache line of a static tile).
    b2BodyType syncedType = b2_staticBody;
    float appliedMass = 0;  // the RigidBody mass the body was given
    float syncedGravity = 1;
    bool syncedFixedRotation = true;
    int syncedLayer = 0;
    SharedBody* shared = nullptr;  // set when its fixtures live on its parent's shared body
    uint64_t order = 0;            // when the object joined, for a stable iteration order
    bool needsBody = true;         // the body is to be (re)built
    bool needsFixtures = false;    // the fixtures and mass are to be rebuilt
    bool moved = false;            // the transform changed: the body follows at the next flush
    bool teleported = false;       // moved by code: drawing between steps restarts there
    bool activeChanged = false;
    bool queued = false;                // in Impl::dirty
    bool heldX = false, heldY = false;  // a frozen axis was held last step
    bool awakeBeforeStep = true;        // asleep before and after a step, a body has not moved
    const Object* part = nullptr;       // the object of the nearest RigidBody at or above (or its own)
    uint64_t partStamp = 0;             // partsStamp() when `part` was found; 0 to find it again
    bool interpolated = false;          // drawn between its last two step positions
    uint64_t touched = 0;               // the trigger search that first sees its shapes built, moved or switched
    Vec2 previousStepPosition{};
    Vec2 stepPosition{};
    Affine2 shapeFrame{};  // body frame the fixtures were built in (own body: world scale and mirror)
};

// Fixed colliders on the children of one object that has no RigidBody at or above it share one
// static body placed at that object: a tile pattern is one body, not one per tile, so Box2D's
// per-body work in every step does not grow with the tiles alive.
struct SharedBody {
    const Object* owner = nullptr;  // the parent; a key only once it may be gone
    b2Body* body = nullptr;
    int members = 0;
    BodyPose pose;  // the owner's pose the body was put at
};

// The parts of one rigid thing (a body and its children's colliders) never push each other.
class OwnPartsFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

using ColliderPair = std::pair<uint64_t, uint64_t>;  // collider ids, lower first

// Two overlapping colliders by id, lower first, with the colliders themselves: a collider that
// goes is forgotten from every pair at once, so the pointers hold while the pair is kept.
struct OverlapPair {
    uint64_t first = 0, second = 0;
    Collider* a = nullptr;  // the one with id `first`
    Collider* b = nullptr;
    OverlapPair(Collider& x, Collider& y) {
        bool xFirst = x.id() < y.id();
        a = xFirst ? &x : &y;
        b = xFirst ? &y : &x;
        first = a->id();
        second = b->id();
    }
    bool operator<(const OverlapPair& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const OverlapPair& o) const { return first == o.first && second == o.second; }
};

struct Physics::Impl {
    explicit Impl(Engine& e);

    Engine& engine;
    b2World world;
    OwnPartsFilter ownParts;
    bool writingBack = false;                                // its own pose write-back is not a move by code
    std::map<uint64_t, std::unique_ptr<BodyEntry>> entries;  // by order
    std::unordered_map<const Object*, BodyEntry*> byObject;
    std::unordered_map<const Object*, std::unique_ptr<SharedBody>> shared;  // by owner
    std::vector<BodyEntry*> dirty;                                          // waiting for flush()
    std::vector<BodyEntry*> flushing;                                       // flush()'s list, kept for its room
    std::unordered_map<uint64_t, Collider*> colliders;                      // by id: looked up again before each trigger call
    uint64_t nextColliderId = 1;
    uint64_t nextEntryOrder = 1;
    std::vector<OverlapPair> overlapping;  // after the last step, sorted
    std::vector<ColliderPair> begun;       // waiting for deliverTriggers()
    bool delivering = false;
    std::unordered_set<uint64_t> warnedColliders;  // shape warnings are said once per collider
    // Found by syncFields() each step, so the rest of the step skips the many static tiles.
    std::vector<BodyEntry*> movers;          // kinematic and dynamic bodies, by order
    std::vector<Collider*> sensors;          // trigger colliders with a fixture
    std::vector<OverlapPair> found;          // findTriggerPairs()' buffer, kept to save allocations
    uint64_t searchRound = 1;                // the trigger search to come
    uint64_t searchedParts = 0;              // partsVersion() at the last search
    std::vector<BodyEntry*> touchedEntries;  // touched for the search to come
    // Entries whose fields syncFields() checks each step: a RigidBody or a trigger. A fixed
    // collider's trigger flag or layer set later by code is picked up when it is rebuilt.
    std::vector<BodyEntry*> watched;
    struct StillWatch {  // a static body with one collider: what its check reads
        BodyEntry* entry;
        RigidBody* rigidBody;  // none: a fixed trigger
        Collider* collider;
    };
    std::vector<StillWatch> stillWatched;
    std::vector<std::pair<int, BodyEntry*>> writeOrder;  // writeBack()'s buffer
    bool watchedStale = true;

    BodyEntry& entryFor(Object& o);
    BodyEntry* find(const Object& o) const;
    void queue(BodyEntry& e);
    void dropIfEmpty(BodyEntry& e);
    void destroyBody(BodyEntry& e);
    void buildBody(BodyEntry& e);
    const Object* sharedOwnerFor(const BodyEntry& e) const;
    bool joinShared(BodyEntry& e, const Object& owner);
    void leaveShared(BodyEntry& e);
    void placeShared(SharedBody& s);
    Affine2 sharedFrame(const BodyEntry& e) const;
    void buildFixtures(BodyEntry& e);
    void applyMass(BodyEntry& e);
    void applyMove(BodyEntry& e);
    // Code changed this body (built, moved, shapes or switch): it, what it touches and what a
    // static one now overlaps take part in the next step, asleep or not.
    void wakeAround(BodyEntry& e);
    void flush();

    void syncFields();
    void syncEntry(BodyEntry& e);
    void holdFrozenAxes(bool afterStep);
    void writeBack();
    void recordDrawPositions();
    // Its shapes changed for the trigger search to come: pairs with it are found again.
    void touch(BodyEntry& e) {
        if (e.touched == searchRound) return;
        e.touched = searchRound;
        touchedEntries.push_back(&e);
    }
    void findTriggerPairs();
    void forgetCollider(uint64_t id);
};

// Box2D's type for its RigidBody: static without one.
b2BodyType box2dType(const BodyEntry& e);
// Every number of the pose is finite: a body may be put there.
bool finitePose(const BodyPose& p);
// Kinematic and dynamic bodies: Box2D may move them in any step.
inline bool moving(const BodyEntry& e) { return e.rigidBody && e.rigidBody->bodyType != BodyType::Static; }
uint16_t categoryBits(int layer);
// Both belong to one rigid thing: the nearest RigidBody at or above each object is the same one
// (an object with no RigidBody at or above it is a thing of its own). Fixtures carry their body's
// entry, which keeps its part found until a RigidBody comes or goes or the object is moved.
bool samePart(const b2Fixture& a, const b2Fixture& b);
// A RigidBody came or went somewhere: every part is found again.
void partsChanged();
uint64_t partsVersion();
Collider* colliderOf(const b2Fixture* f);
bool inMask(const Collider& c, uint32_t mask);
bool finite(Vec2 v);

}  // namespace vs
