#include "game/shop/ShopSign.h"

#include "engine/core/Engine.h"
#include "game/shop/PortalEntrance.h"

namespace vs {

void ShopSign::describe(Schema<ShopSign>& s) { s.field("Effects", &ShopSign::Effects); }

Object* ShopSign::FindClosestEntrance() const {
    Vec3 here = transform().position();
    Object* best = nullptr;
    float bestDistance = 0;
    // By the entrances' own list: a sign left without one searches every step, and a search of
    // every object by tag grew with the tower.
    for (vs::PortalEntrance* door : engine().findComponents<vs::PortalEntrance>()) {
        Object* entrance = &door->object();
        if (entrance->destroyPending() || entrance->tag != "PortalEntrance") continue;
        Vec3 d = entrance->transform.position() - here;
        float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!best || distance < bestDistance) {
            best = entrance;
            bestDistance = distance;
        }
    }
    return best;
}

void ShopSign::onPhysicsStep() {
    if (Effects.empty()) return;
    if (!PortalEntrance) {
        Object* nearest = FindClosestEntrance();
        if (!nearest) return;
        PortalEntrance = nearest->get<vs::PortalEntrance>();
        if (!PortalEntrance) return;
    }
    if (!PortalEntrance->hasEntered) return;
    for (const ObjectRef& effect : Effects)
        if (Object* o = effect.get()) engine().destroy(o);
    Effects.clear();  // gone for good: later steps have nothing left to do
}

}  // namespace vs
