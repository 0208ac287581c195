#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vs {

// Where the program looks for its assets folder, in order: assets/ beside the program (a
// portable copy), the install prefix's share/vaultspire/ (as `cmake --install` lays it out), and
// the folder named by an assets-dir.txt beside the program (a build tree's pointer to its
// assets; never installed). Nothing here is a path of the machine the program was built on.
std::vector<std::filesystem::path> assetsCandidates();

// The first candidate that holds scenes/; empty when none does.
std::filesystem::path findAssetsDir();

// The one-line error for a missing assets folder, naming every place looked in.
std::string missingAssetsMessage();

// A program shipped beside this one (vaultspire-server), else the bare name for a PATH search.
std::string siblingProgram(const std::string& name);

// The scene a plain start opens: scenes/gameplay.json if it exists, else scenes/default.json.
std::filesystem::path defaultScene(const std::filesystem::path& assetsDir);

// Where the player's settings live by default: SDL's pref path (empty if SDL has none).
std::filesystem::path defaultDataDir();

// A --scene argument: a path (relative ones from the current directory) or, without
// ".json", a scene name in assets/scenes/.
std::string sceneArgument(const std::string& text, const std::filesystem::path& assetsDir);

}  // namespace vs
