#include "game/combat/PlayerActivePowerUps.h"

#include "engine/physics/Collider.h"
#include "game/combat/Enemy.h"

namespace vs {

void PlayerActivePowerUps::onTriggerEnter(Collider& other) {
    if (!touchOfDeath || other.object().tag != "Enemy") return;
    // Flames are tagged "Enemy" too but have no Enemy to kill.
    if (Enemy* enemy = other.object().get<Enemy>()) enemy->Die(&object(), false);
}

}  // namespace vs
