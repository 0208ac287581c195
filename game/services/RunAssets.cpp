#include "game/services/RunAssets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace vs {

namespace fs = std::filesystem;

namespace {

// FNV-1a, 64 bits: plenty to tell one set of assets from another (it is no secret).
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(data[i]);
            h *= 0x100000001b3ull;
        }
    }
    void add(const std::string& s) { add(s.data(), s.size() + 1); }  // with its NUL, so names cannot run together
};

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
    std::sort(files.begin(), files.end());
    Fnv fnv;
    for (const fs::path& f : files) {
        std::ifstream in(dir / f, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fnv.add(f.generic_string());
        fnv.add(bytes);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv.h));
    return hex;
}

}  // namespace

const std::string& runAssetsHash(const fs::path& assetsDir) {
    static std::mutex mutex;
    static std::map<fs::path, std::string> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(assetsDir);
    if (it == known.end()) it = known.emplace(assetsDir, hashOf(assetsDir)).first;
    return it->second;
}

}  // namespace vs
