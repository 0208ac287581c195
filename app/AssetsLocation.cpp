/*
 * Finds the program's files from the folder SDL reports for the executable: its assets, a program
 * beside it, and the scene and settings folder used by default. findAssetsDir and
 * missingAssetsMessage walk the same candidate list, so the error names the places that were
 * tried. An unknown program folder travels through as an empty path, which callers have to test
 * for.
 */
#include "app/AssetsLocation.h"

#include <fstream>

#include <SDL.h>

namespace vs {

namespace fs = std::filesystem;

#ifndef VS_INSTALLED_ASSETS
#define VS_INSTALLED_ASSETS "../share/vaultspire"  // from bin/, as GNUInstallDirs lays out a prefix
#endif

namespace {
fs::path programDir() {
    fs::path dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

constexpr const char* kBuildTreePointer = "assets-dir.txt";
}  // namespace

std::vector<fs::path> assetsCandidates() {
    const fs::path dir = programDir();
    if (dir.empty()) return {};
    // Normalising is done on the text alone, without touching the disk: /opt/v/bin/ joined with
    // ../share/vaultspire becomes /opt/v/share/vaultspire.
    std::vector<fs::path> out{dir / "assets", (dir / VS_INSTALLED_ASSETS).lexically_normal()};
    std::ifstream pointer(dir / kBuildTreePointer);
    std::string line;
    if (pointer && std::getline(pointer, line) && !line.empty()) out.emplace_back(line);
    return out;
}

fs::path findAssetsDir() {
    for (const fs::path& dir : assetsCandidates()) {
        // With an error code, a candidate that cannot be examined counts as absent instead of
        // throwing, and the search goes on.
        std::error_code ec;
        if (fs::is_directory(dir / "scenes", ec)) return dir;
    }
    return {};
}

std::string missingAssetsMessage() {
    std::string text = "no assets folder found: looked for scenes/ in ";
    const std::vector<fs::path> places = assetsCandidates();
    if (places.empty()) return text + "nothing (the program cannot tell where it is)";
    for (size_t i = 0; i < places.size(); ++i) {
        // Three places read "a, b and c": the last gets " and ", those between get a comma.
        if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
        text += places[i].string();
    }
    return text;
}

std::string siblingProgram(const std::string& name) {
    const fs::path beside = programDir() / name;
    std::error_code ec;
    // With an empty program folder, `beside` would be a bare name looked up in the current
    // directory, hence the first test.
    if (!programDir().empty() && fs::is_regular_file(beside, ec)) return beside.string();
    return name;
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
    if (text.ends_with(".json")) return fs::absolute(text).lexically_normal().string();
    return (assetsDir / "scenes" / (text + ".json")).string();
}

}  // namespace vs
