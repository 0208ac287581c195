/*
 * Fills an engine with the game's modules, adding each one only when findModule finds none of its
 * type. A second call therefore adds nothing, and a module put in beforehand is kept instead of
 * the standard one. GameEngine calls this from its constructor body, after the FullEngine base has
 * been built.
 */
#include "game/GameModules.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/combat/RunOutcome.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/scores/RunSubmitter.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"
#include "game/services/Recorder.h"
#include "game/services/ReferralService.h"

namespace vs {

void addGameModules(Engine& engine) {
    // The engine takes ownership through the unique_ptr. The order of these lines is the order of
    // adding, so a module that relies on another belongs below it.
    if (!engine.findModule<RunOutcome>()) engine.add(std::make_unique<RunOutcome>());
    if (!engine.findModule<TowerChoice>()) engine.add(std::make_unique<TowerChoice>());
    if (!engine.findModule<GhostTrackRecorder>()) engine.add(std::make_unique<GhostTrackRecorder>());
    if (!engine.findModule<GhostRace>()) engine.add(std::make_unique<GhostRace>());
    if (!engine.findModule<RunSubmitter>()) engine.add(std::make_unique<RunSubmitter>());
    // The outside services, on this machine; the recorder after the outcome it listens to.
    if (!engine.findModule<AdService>()) engine.add(std::make_unique<AdService>());
    if (!engine.findModule<AnalyticsService>()) engine.add(std::make_unique<AnalyticsService>());
    if (!engine.findModule<ReferralService>()) engine.add(std::make_unique<ReferralService>());
    if (!engine.findModule<Recorder>()) engine.add(std::make_unique<Recorder>());
}

}  // namespace vs
