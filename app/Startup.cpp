#include "app/Startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppError.h"
#include "app/AssetsLocation.h"
#include "engine/RegisterEngine.h"
#include "engine/data/LoadContext.h"
#include "game/RegisterGame.h"
#include "game/scores/Scoring.h"

namespace vs {

namespace fs = std::filesystem;

void registerAllTypes() {
    registerEngineTypes();
    registerGameTypes();
}

fs::path checkedDataDir(const std::string& dataDir) {
    const std::string where = "--data-dir '" + dataDir + "': ";
    fs::path dir = fs::absolute(dataDir);
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) throw AppError(2, where + "not a folder");
    fs::create_directories(dir, ec);
    if (ec) throw AppError(2, where + "cannot be made (" + ec.message() + ")");
    // Settings are written through at once: a folder that takes no file would lose every save.
    fs::path probe = dir / (".vaultspire-write-check-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) throw AppError(2, where + "cannot be written (" + std::error_code(errno, std::generic_category()).message() + ")");
    std::fclose(f);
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
    config.seed = options.seed;
    config.headless = headless;
    config.screenSize = screenSize;
    return config;
}

std::string scenePath(const StartOptions& options, const EngineConfig& config) {
    std::string path = options.scene.empty() ? defaultScene(config.assetsDir).string()
                                             : sceneArgument(options.scene, config.assetsDir);
    if (!fs::is_regular_file(path))
        throw AppError(2, "scene '" + (options.scene.empty() ? path : options.scene) + "' not found (" + path + ")");
    return path;
}

void loadStartScene(Engine& engine, const std::string& scene) {
    try {
        engine.loadSceneNow(scene);
    } catch (const LoadError& e) {
        throw AppError(2, e.what());
    }
}

void saveOnQuit(Engine& engine) {
    for (Scoring* scoring : engine.findComponents<Scoring>()) scoring->SaveBest();
}

}  // namespace vs
