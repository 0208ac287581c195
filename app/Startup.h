#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace vs {

// What `play` and `run` share: where the assets, the scene and the saves are.
struct StartOptions {
    std::string scene;    // as typed; empty for the default scene
    std::string dataDir;  // as typed; empty for SDL's pref path
    uint64_t seed = 1;
    bool seedChosen = false;  // --seed was given
    bool verbose = false;     // developer detail on standard error
    std::string daily;        // --daily: "today" or YYYY-MM-DD; empty for a fresh tower
    std::string ghost;        // --ghost: a replay file or address whose ghost is raced
};

// Registers every component type once: engine, UI, game.
void registerAllTypes();

// The folder a --data-dir names, made when missing; AppError(2) with one line when it is not a
// folder or cannot be written.
std::filesystem::path checkedDataDir(const std::string& dataDir);

// The engine's settings for these options. Throws AppError(2) when no assets are found.
EngineConfig makeConfig(const StartOptions& options, bool headless, Vec2 screenSize);

// The scene file the options name (checked to exist: AppError(2) if not).
std::string scenePath(const StartOptions& options, const EngineConfig& config);

struct GhostPlan;

// The game's modules, with the tower the options choose (--daily, or the raced replay's) for
// every climb, and the ghost raced. Call before the first scene loads. Throws AppError(2) for a
// bad --daily.
void prepareClimbs(Engine& engine, const StartOptions& options, bool headless, const GhostPlan* ghost = nullptr);

// Loads it at once; a LoadError (which names file and key) becomes AppError(2).
void loadStartScene(Engine& engine, const std::string& scene);

// What the program keeps as it ends (window closed, signal, end of a headless run): the best
// height of a run still under way.
void saveOnQuit(Engine& engine);

}  // namespace vs
