#include "game/GameModules.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/scores/RunSubmitter.h"

namespace vs {

void addGameModules(Engine& engine) {
    if (!engine.findModule<TowerChoice>()) engine.add(std::make_unique<TowerChoice>());
    if (!engine.findModule<GhostTrackRecorder>()) engine.add(std::make_unique<GhostTrackRecorder>());
    if (!engine.findModule<GhostRace>()) engine.add(std::make_unique<GhostRace>());
    if (!engine.findModule<RunSubmitter>()) engine.add(std::make_unique<RunSubmitter>());
}

}  // namespace vs
