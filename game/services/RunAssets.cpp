/*
 * Computes one hash over the names and bytes of the asset files that shape a run and remembers it
 * per folder. runAssetsHash looks in its map first; on a miss, hashOf walks the folder, keeps what
 * shapesARun admits, sorts the paths and feeds them to FNV-1a. The map is shared by all callers
 * and guarded by a mutex.
 */
#include "game/services/RunAssets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/Fnv.h"

namespace vs {

namespace fs = std::filesystem;

namespace {

// Each with its NUL, so that names cannot run together (FNV-1a: plenty to tell one set of
// assets from another; it is no secret).
void addWithNul(Fnv1a& fnv, const std::string& s) { fnv.add(std::string_view(s.data(), s.size() + 1)); }

bool shapesARun(const fs::path& relative) {
    const std::string top = relative.begin()->string();
    if (top == "scenes" || top == "templates" || top == "patterns") return true;
    if (top == "sprites") return relative.extension() == ".json";  // the frames' layout, not their pixels
    if (top == "config") return relative.filename() != "services.json";
    return false;
}

std::string hashOf(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) {
            fs::path relative = it->path().lexically_relative(dir);
            if (shapesARun(relative)) files.push_back(relative);
        }
    // A directory walk has no fixed order, so without the sort the same assets could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Fnv1a fnv;
    for (const fs::path& f : files) {
        std::ifstream in(dir / f, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        addWithNul(fnv, f.generic_string());
        addWithNul(fnv, bytes);
    }
    return fnv.hex();
}

}  // namespace

const std::string& runAssetsHash(const fs::path& assetsDir) {
    static std::mutex mutex;
    static std::map<fs::path, std::string> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(assetsDir);
    // The lock is held while hashing, so a second caller waits instead of reading the folder
    // again. The returned reference stays valid because std::map does not move its elements.
    if (it == known.end()) it = known.emplace(assetsDir, hashOf(assetsDir)).first;
    return it->second;
}

}  // namespace vs
