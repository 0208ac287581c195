// Trigger begin events for every pair of colliders, whatever their body types: Box2D makes no
// contact between two bodies that are not dynamic, so overlaps are found here after each step.
#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TypeTable.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeOverlap.h"

namespace vs {
namespace {

// The pairs a trigger's shape makes with every other collider it overlaps.
class OverlapQuery : public b2QueryCallback {
public:
    OverlapQuery(const b2Fixture& trigger, Collider& self, std::vector<OverlapPair>& out)
        : trigger_(trigger), self_(self), shape_(worldShape(trigger)), out_(out) {}

    const WorldShape& shape() const { return shape_; }

    bool ReportFixture(b2Fixture* f) override {
        Collider* other = colliderOf(f);
        // Its own object's shapes, and the rest of one rigid thing, are not news.
        if (!other || other->entry() == self_.entry() || samePart(trigger_, *f)) return true;
        if (overlaps(shape_, worldShape(*f))) out_.emplace_back(self_, *other);
        return true;
    }

private:
    const b2Fixture& trigger_;
    Collider& self_;
    WorldShape shape_;
    std::vector<OverlapPair>& out_;
};

template <class Fn>
class EachFixture : public b2QueryCallback {
public:
    explicit EachFixture(Fn& fn) : fn_(fn) {}
    bool ReportFixture(b2Fixture* f) override {
        fn_(*f);
        return true;
    }

private:
    Fn& fn_;
};

bool receives(const Object& o) { return !o.destroyPending() && o.active(); }

}  // namespace

// Only what changed is searched: a pair of two colliders whose shapes neither moved nor changed
// since the last search overlaps as it did then. A trigger that changed searches around itself;
// a plain collider that changed looks for the triggers that stood still, through Box2D's own
// contacts where Box2D has made them (a dynamic body it moved itself) and by a search otherwise.
void Physics::Impl::findTriggerPairs() {
    const uint64_t round = searchRound++;
    const bool everything = searchedParts != partsVersion();  // a RigidBody came or went: parts differ
    searchedParts = partsVersion();
    // A body that slept through the whole step has not moved: its pairs stand as they were.
    auto stirred = [](const BodyEntry& e) { return moving(e) && (e.awakeBeforeStep || !e.body || e.body->IsAwake()); };
    auto changedEntry = [&](const BodyEntry& e) { return everything || e.touched == round || stirred(e); };
    auto changed = [&](const Collider& c) {
        const BodyEntry* e = c.entry();
        return !e || changedEntry(*e);
    };
    std::vector<OverlapPair>& now = found;
    now.clear();
    for (const OverlapPair& pair : overlapping)
        if (!changed(*pair.a) && !changed(*pair.b)) now.push_back(pair);
    for (Collider* collider : sensors) {
        b2Fixture* f = collider->fixture_;
        if (!f || !f->IsSensor() || !f->GetBody()->IsEnabled() || !changed(*collider)) continue;
        OverlapQuery query(*f, *collider, now);
        world.QueryAABB(&query, bounds(query.shape()));
    }

    // Plain colliders that changed, against the triggers that did not.
    auto still = [&](const b2Fixture& f) {
        Collider* c = colliderOf(&f);
        return c && f.IsSensor() && !changed(*c);
    };
    auto pairWith = [&](const b2Fixture& mine, Collider& self, const WorldShape& shape, const b2Fixture& f) {
        Collider* other = colliderOf(&f);
        if (other->entry() == self.entry() || samePart(mine, f) || !overlaps(shape, worldShape(f))) return;
        now.emplace_back(self, *other);
    };
    auto searchPlain = [&](BodyEntry& e) {
        if (!e.body || !e.body->IsEnabled()) return;
        // Box2D paired a dynamic body it moved itself with every shape near it, triggers included.
        bool contacts = e.body->GetType() == b2_dynamicBody && e.touched != round && !everything;
        for (Collider* c : e.colliders) {
            b2Fixture* mine = c->fixture_;
            if (!mine || mine->IsSensor()) continue;
            if (contacts) {
                std::optional<WorldShape> shape;  // worked out at the first trigger that stood still
                for (b2ContactEdge* edge = e.body->GetContactList(); edge; edge = edge->next) {
                    b2Contact* k = edge->contact;
                    const b2Fixture* f = k->GetFixtureA() == mine   ? k->GetFixtureB()
                                         : k->GetFixtureB() == mine ? k->GetFixtureA()
                                                                    : nullptr;
                    if (!f || !still(*f)) continue;
                    if (!shape) shape = worldShape(*mine);
                    pairWith(*mine, *c, *shape, *f);
                }
            } else {
                WorldShape shape = worldShape(*mine);
                auto report = [&](const b2Fixture& f) {
                    if (still(f)) pairWith(*mine, *c, shape, f);
                };
                EachFixture<decltype(report)> query(report);
                world.QueryAABB(&query, bounds(shape));
            }
        }
    };
    for (BodyEntry* e : movers)
        if (changedEntry(*e)) searchPlain(*e);
    for (BodyEntry* e : touchedEntries)
        if (!moving(*e)) searchPlain(*e);
    touchedEntries.clear();

    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // Begun: in now, not in the last search's pairs (both sorted).
    auto before = overlapping.begin();
    for (const OverlapPair& pair : now) {
        while (before != overlapping.end() && *before < pair) ++before;
        if (before == overlapping.end() || !(*before == pair)) begun.emplace_back(pair.first, pair.second);
    }
    overlapping.swap(now);
}

void Physics::Impl::forgetCollider(uint64_t id) {
    auto has = [id](const auto& p) { return p.first == id || p.second == id; };
    overlapping.erase(std::remove_if(overlapping.begin(), overlapping.end(), has), overlapping.end());
    begun.erase(std::remove_if(begun.begin(), begun.end(), has), begun.end());
}

void Physics::deliverTriggers() {
    Impl& p = *impl_;
    if (p.delivering) return;  // a handler that steps the world delivers nothing twice
    p.delivering = true;
    std::vector<ColliderPair> pairs = std::move(p.begun);
    p.begun.clear();

    // Colliders are looked up again before every call: a handler may load a scene at once.
    auto lookup = [&p](uint64_t id) -> Collider* {
        auto it = p.colliders.find(id);
        return it == p.colliders.end() ? nullptr : it->second;
    };
    auto deliver = [&](uint64_t selfId, uint64_t otherId) {
        Collider* self = lookup(selfId);
        if (!self) return;
        size_t count = self->object().components().size();
        for (size_t i = 0; i < count; ++i) {
            self = lookup(selfId);
            Collider* other = lookup(otherId);
            if (!self || !other) return;
            Object& o = self->object();
            if (!receives(o) || i >= o.components().size()) return;
            Component& c = *o.components()[i];
            try {
                c.onTriggerEnter(*other);
            } catch (const std::exception& e) {
                log::error(types::nameOf(c) + " on '" + o.name + "': onTriggerEnter: " + e.what());
            } catch (...) {
                log::error(types::nameOf(c) + " on '" + o.name + "': onTriggerEnter: an unknown error");
            }
        }
    };

    for (auto [a, b] : pairs) {
        Collider* ca = lookup(a);
        Collider* cb = lookup(b);
        // A pair whose object an earlier handler destroyed or hid is not news any more.
        if (!ca || !cb || !receives(ca->object()) || !receives(cb->object())) continue;
        deliver(a, b);
        deliver(b, a);
    }
    p.delivering = false;
}

}  // namespace vs
