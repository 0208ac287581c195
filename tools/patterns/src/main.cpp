// vaultspire-patterns LEGEND MAPS_DIR OUT_DIR
// Writes OUT_DIR/<name>.png for every MAPS_DIR/<name>.txt, one pixel per map character.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "legend.h"
#include "map_error.h"
#include "pattern_map.h"
#include "png_out.h"

namespace fs = std::filesystem;

namespace {

// Returned when the output folder, PNG support or an image fails.
constexpr int kExitWriteFailed = 1;
// Returned for wrong arguments or unreadable input, before anything is written.
constexpr int kExitBadInput = 2;

// Sorted by name so every run writes the same files in the same order.
std::vector<PatternMap> loadAllMaps(const fs::path& legendFile, const fs::path& mapsDir) {
    // Needed only while maps load: each PatternMap holds resolved colours, not symbols.
    Legend legend = loadLegend(legendFile.string());
    // Tested first so that a wrong path gets a MapError naming it, not the iterator's own
    // exception.
    if (!fs::is_directory(mapsDir)) throw MapError(mapsDir.string(), "not a directory");
    std::vector<fs::path> files;
    // Subfolders are not searched, and the extension test is case-sensitive, so "p01.TXT" is
    // skipped.
    for (const fs::directory_entry& e : fs::directory_iterator(mapsDir))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) throw MapError(mapsDir.string(), "no map files (*.txt)");
    std::vector<PatternMap> maps;
    // The stem becomes the map's name and later its image's: "p01.txt" is written as "p01.png".
    for (const fs::path& f : files) maps.push_back(loadPatternMap(f.string(), f.stem().string(), legend));
    return maps;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vaultspire-patterns LEGEND MAPS_DIR OUT_DIR\n");
        return kExitBadInput;
    }
    std::vector<PatternMap> maps;
    try {
        // Every map is read before anything is written, so a broken file leaves the old images intact.
        maps = loadAllMaps(argv[1], argv[2]);
    } catch (const MapError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // The directory calls can throw this themselves, for example when the folder may not be
        // listed.
        return kExitBadInput;
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "vaultspire-patterns: %s\n", e.what());
        return kExitBadInput;
    }
    std::error_code error;
    // The error_code form does not throw on a file system error, and a folder that already exists
    // is no error.
    fs::create_directories(argv[3], error);
    if (error) {
        std::fprintf(stderr, "vaultspire-patterns: cannot create %s: %s\n", argv[3], error.message().c_str());
        return kExitWriteFailed;
    }
    // IMG_Init returns a mask of the formats it made ready, so the PNG bit itself is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "vaultspire-patterns: PNG support unavailable: %s\n", IMG_GetError());
        return kExitWriteFailed;
    }
    int status = 0;
    for (const PatternMap& map : maps) {
        fs::path out = fs::path(argv[3]) / (map.name + ".png");
        std::string problem = writePatternPng(map, out.string());
        if (!problem.empty()) {
            std::fprintf(stderr, "vaultspire-patterns: %s\n", problem.c_str());
            // Leaves the loop rather than the function so that IMG_Quit still runs. Images written
            // before the failure stay on disk.
            status = kExitWriteFailed;
            break;
        }
        std::printf("%s: %dx%d\n", out.string().c_str(), map.width, map.height);
    }
    IMG_Quit();
    return status;
}
