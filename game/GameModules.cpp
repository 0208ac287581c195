#include "game/GameModules.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/combat/RunOutcome.h"
#include "game/daily/TowerChoice.h"

namespace vs {

void addGameModules(Engine& engine) {
    if (!engine.findModule<RunOutcome>()) engine.add(std::make_unique<RunOutcome>());
    if (!engine.findModule<TowerChoice>()) engine.add(std::make_unique<TowerChoice>());
}

}  // namespace vs
