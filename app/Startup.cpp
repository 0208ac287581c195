/*
 * Turns start options into an engine configuration, a scene path and a prepared climb. makeConfig
 * and scenePath work without an engine; prepareClimbs and loadStartScene act on one, and the climb
 * is to be prepared first, so that the scene loads with its tower and ghost already chosen.
 * Choices that cannot be used end as AppError 2.
 */
#include "app/Startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppError.h"
#include "app/AssetsLocation.h"
#include "app/GhostChoice.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostRace.h"
#include "game/scores/Scoring.h"

namespace vs {

namespace fs = std::filesystem;

namespace {

// The day --daily names; nullopt for today.
std::optional<daily::Day> dailyChoice(const std::string& text) {
    // Two levels of optional: an empty outer one means the text could not be read, an empty inner
    // one means today.
    std::optional<std::optional<daily::Day>> choice = parseDailyArgument(text);
    if (!choice) throw AppError(2, "--daily '" + text + "': expected a date like 2025-03-01 (YYYY-MM-DD) or today");
    return *choice;
}

}  // namespace

void registerAllTypes() {
    registerEngineTypes();
    registerGameTypes();
}

fs::path checkedDataDir(const std::string& dataDir) {
    const std::string where = "--data-dir '" + dataDir + "': ";
    fs::path dir = fs::absolute(dataDir);
    std::error_code ec;
    // Tested before the folder is made, so that a plain file in its place gets a clear message of
    // its own.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) throw AppError(2, where + "not a folder");
    fs::create_directories(dir, ec);
    if (ec) throw AppError(2, where + "cannot be made (" + ec.message() + ")");
    // Settings are written through at once: a folder that takes no file would lose every save.
    fs::path probe = dir / (".vaultspire-write-check-" + std::to_string(::getpid()));
    // The process id in the name keeps two processes that check the same folder from touching each
    // other's probe.
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) throw AppError(2, where + "cannot be written (" + std::error_code(errno, std::generic_category()).message() + ")");
    std::fclose(f);
    // The error code is not looked at again: a probe that cannot be removed does not refuse the
    // folder.
    fs::remove(probe, ec);
    return dir;
}

EngineConfig makeConfig(const StartOptions& options, bool headless, Vec2 screenSize) {
    EngineConfig config;
    config.assetsDir = findAssetsDir();
    if (config.assetsDir.empty()) throw AppError(2, missingAssetsMessage());
    // A headless run leaves the player's own saves alone unless it is given a folder.
    if (!options.dataDir.empty())
        config.dataDir = checkedDataDir(options.dataDir);
    else if (!headless)
        config.dataDir = defaultDataDir();
    // Set first, so that a daily climb can replace it below.
    config.seed = options.seed;
    // A daily climb is that day's, whatever --seed says.
    if (!options.daily.empty())
        config.seed = daily::seedOf(dailyChoice(options.daily).value_or(daily::dayOf(TowerChoice::systemNow())));
    config.headless = headless;
    config.screenSize = screenSize;
    return config;
}

std::string scenePath(const StartOptions& options, const EngineConfig& config) {
    std::string path =
        options.scene.empty() ? defaultScene(config.assetsDir).string() : sceneArgument(options.scene, config.assetsDir);
    if (!fs::is_regular_file(path))
        throw AppError(2, "scene '" + (options.scene.empty() ? path : options.scene) + "' not found (" + path + ")");
    return path;
}

void prepareClimbs(Engine& engine, const StartOptions& options, bool headless, const GhostPlan* ghost) {
    // A null plan skips the ghost entirely. Otherwise its track, tower and warning are
    // independent, and each is used only if present.
    if (ghost) {
        if (ghost->track) engine.module<GhostRace>().race("raced", ghost->track);
        if (ghost->tower) engine.module<TowerChoice>().playTower(*ghost->tower);
        if (!ghost->why.empty()) log::warn(ghost->why);
    }
    if (options.daily.empty()) return;
    std::optional<daily::Day> day = dailyChoice(options.daily);
    // A headless run is the same run every time: its "today" is the day it started.
    if (!day && headless) day = engine.module<TowerChoice>().today();
    // Comes after the ghost's tower choice. In a windowed game "today" is passed on as an empty
    // day rather than fixed here.
    engine.module<TowerChoice>().playDaily(day);
}

void loadStartScene(Engine& engine, const std::string& scene) {
    try {
        engine.loadSceneNow(scene);
    } catch (const LoadError& e) {
        throw AppError(2, e.what());
    }
}

void saveOnQuit(Engine& engine) {
    // Saves for each Scoring component in the scene; without one, nothing happens.
    for (Scoring* scoring : engine.findComponents<Scoring>()) scoring->SaveBest();
}

}  // namespace vs
