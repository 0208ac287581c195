// Trigger begin events for every pair of colliders, whatever their body types: Box2D makes no
// contact between two bodies that are not dynamic, so overlaps are found here after each step.
#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TypeTable.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeOverlap.h"

namespace vs {
namespace {

class OverlapQuery : public b2QueryCallback {
public:
    OverlapQuery(const b2Fixture& trigger, const Collider& self, std::vector<ColliderPair>& out)
        : trigger_(trigger), self_(self), shape_(worldShape(trigger)), out_(out) {}

    const WorldShape& shape() const { return shape_; }

    bool ReportFixture(b2Fixture* f) override {
        Collider* other = colliderOf(f);
        // Its own object's shapes, and the rest of one rigid thing, are not news.
        if (!other || other->entry() == self_.entry() || samePart(trigger_, *f)) return true;
        if (overlaps(shape_, worldShape(*f))) out_.emplace_back(std::min(self_.id(), other->id()), std::max(self_.id(), other->id()));
        return true;
    }

private:
    const b2Fixture& trigger_;
    const Collider& self_;
    WorldShape shape_;
    std::vector<ColliderPair>& out_;
};

bool receives(const Object& o) { return !o.destroyPending() && o.active(); }

}  // namespace

void Physics::Impl::findTriggerPairs() {
    std::vector<ColliderPair>& now = found;
    now.clear();
    for (Collider* collider : sensors) {
        b2Fixture* f = collider->fixture_;
        if (!f || !f->IsSensor() || !f->GetBody()->IsEnabled()) continue;
        OverlapQuery query(*f, *collider, now);
        world.QueryAABB(&query, bounds(query.shape()));
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::set_difference(now.begin(), now.end(), overlapping.begin(), overlapping.end(), std::back_inserter(begun));
    overlapping.swap(now);
}

void Physics::Impl::forgetCollider(uint64_t id) {
    auto has = [id](const ColliderPair& p) { return p.first == id || p.second == id; };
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
