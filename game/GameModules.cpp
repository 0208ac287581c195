#include "game/GameModules.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/combat/RunOutcome.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrackRecorder.h"

namespace vs {

void addGameModules(Engine& engine) {
    if (!engine.findModule<RunOutcome>()) engine.add(std::make_unique<RunOutcome>());
    if (!engine.findModule<TowerChoice>()) engine.add(std::make_unique<TowerChoice>());
    if (!engine.findModule<GhostTrackRecorder>()) engine.add(std::make_unique<GhostTrackRecorder>());
    if (!engine.findModule<GhostRace>()) engine.add(std::make_unique<GhostRace>());
}

}  // namespace vs
