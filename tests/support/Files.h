#pragma once
// Small helpers of the tests that run the built program in a folder of their own.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vs::test {

// The whole file (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first replay a run left in a replays/ folder (its ghost track lies beside it); empty when none.
inline std::filesystem::path replayIn(const std::filesystem::path& replays) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(replays, ec))
        if (e.path().extension() == ".json") return e.path();
    return {};
}

// One argument for the shell, in single quotes (the paths the tests make hold none).
inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace vs::test
