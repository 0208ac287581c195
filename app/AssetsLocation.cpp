/*
 * Finds files and folders on disk for the rest of the program; the folder findAssetsDir picks is
 * what defaultScene and sceneArgument build scene paths from.
 */
#include "app/AssetsLocation.h"

#include <SDL.h>

namespace vs {

namespace fs = std::filesystem;

fs::path findAssetsDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path beside = fs::path(base) / "assets";
        SDL_free(base);
        // An assets folder without scenes/ inside does not count, so the source tree still gets
        // its turn.
        if (fs::is_directory(beside / "scenes")) return beside;
    }
    fs::path source = VS_SOURCE_ASSETS;
    if (fs::is_directory(source)) return source;
    return {};
}

fs::path defaultScene(const fs::path& assetsDir) {
    fs::path gameplay = assetsDir / "scenes" / "gameplay.json";
    if (fs::exists(gameplay)) return gameplay;
    return assetsDir / "scenes" / "default.json";
}

fs::path defaultDataDir() {
    // SDL creates the folder; it stays empty until a setting is written.
    char* pref = SDL_GetPrefPath("Vaultspire", "Vaultspire");
    if (!pref) return {};
    fs::path dir = pref;
    SDL_free(pref);
    return dir;
}

std::string sceneArgument(const std::string& text, const fs::path& assetsDir) {
    // A path is made absolute, so "a/../b.json" ends as CWD/b.json, while "default" becomes
    // assets/scenes/default.json.
    if (text.ends_with(".json")) return fs::absolute(text).lexically_normal().string();
    return (assetsDir / "scenes" / (text + ".json")).string();
}

}  // namespace vs
