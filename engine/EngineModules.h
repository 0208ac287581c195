#pragma once
#include "engine/core/Engine.h"

namespace vs {

// Adds every module of engine/ in the order they run: scene data and templates, sprites and
// the draw list, physics, input, audio (silent when the config is headless), HTTP requests.
void addEngineModules(Engine& engine);

// The engine as the game and its tools use it: the core with every engine module added.
class FullEngine : public Engine {
public:
    explicit FullEngine(const EngineConfig& config) : Engine(config) { addEngineModules(*this); }
};

}  // namespace vs
