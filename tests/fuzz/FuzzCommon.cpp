/*
 * Gives the fuzz targets one quiet process environment and a private place for files. Setup and
 * the scratch folder are kept in function-local statics, so repeated calls for each input cost
 * almost nothing, and the asset folders are built inside scratch().
 */
#include "tests/fuzz/FuzzCommon.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/Startup.h"
#include "engine/core/Log.h"

namespace vs::fuzz {

namespace fs = std::filesystem;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    log::setSink([](const std::string&) {});  // a report is a crash, not a warning
    registerAllTypes();
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("vs_fuzz_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run may be here.
        fs::remove_all(d, ec);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

fs::path assetsWithOwn(const std::string& own) {
    const fs::path root = scratch() / ("assets_" + own);
    // An existing folder is returned as it stands, including files that earlier inputs wrote into
    // it.
    if (fs::exists(root)) return root;
    fs::create_directories(root);
    for (const char* sub : {"scenes", "sprites", "templates", "patterns", "audio", "fonts", "config"}) {
        if (own == sub) {
            fs::create_directories(root / sub);
            continue;
        }
        std::error_code ec;
        fs::create_directory_symlink(fs::path(VS_SOURCE_ASSETS) / sub, root / sub, ec);
    }
    return root;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    // Truncating keeps the tail of a longer earlier input out of this one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace vs::fuzz
