/*
 * Sorts what enters by tag: other objects are destroyed, while a "Player" object has its Bullet's
 * Lose called directly, which skips the hold and delay of TryLose.
 */
#include "game/combat/Destructor.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/combat/Bullet.h"

namespace vs {

void Destructor::onTriggerEnter(Collider& other) {
    if (other.tag() != "Player") {
        engine().destroy(&other.object());
        return;
    }
    if (Bullet* b = other.object().get<Bullet>())
        b->Lose(LoseReason::FellBehind);
    else
        log::warn("Destructor on '" + object().name + "': '" + other.object().name + "' is tagged \"Player\" but has no Bullet");
}

}  // namespace vs
