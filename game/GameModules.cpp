#include "game/GameModules.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/daily/TowerChoice.h"

namespace vs {

void addGameModules(Engine& engine) {
    if (!engine.findModule<TowerChoice>()) engine.add(std::make_unique<TowerChoice>());
}

}  // namespace vs
