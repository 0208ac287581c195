#pragma once
#include "engine/EngineModules.h"

namespace vs {

class Engine;

// Adds the game's own modules to an engine that plays the game: the run's outcome, the tower
// choice (daily climbs, raced towers), the ghost track's recorder, the ghosts raced, and the
// services (advertising, analytics, referrals, recording). They go with the engine.
void addGameModules(Engine& engine);

// The engine as the game plays it: every engine module, then the game's.
class GameEngine : public FullEngine {
public:
    explicit GameEngine(const EngineConfig& config) : FullEngine(config) { addGameModules(*this); }
};

}  // namespace vs
