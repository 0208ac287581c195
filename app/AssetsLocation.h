#pragma once
#include <filesystem>
#include <string>

namespace vs {

// The assets folder: an assets/ installed beside the binary, else the source tree it was
// built from. Empty when neither exists.
std::filesystem::path findAssetsDir();

// The scene a plain start opens: scenes/gameplay.json if it exists, else scenes/default.json.
std::filesystem::path defaultScene(const std::filesystem::path& assetsDir);

// Where the player's settings live by default: SDL's pref path (empty if SDL has none).
std::filesystem::path defaultDataDir();

// A --scene argument: a path (relative ones from the current directory) or, without
// ".json", a scene name in assets/scenes/.
std::string sceneArgument(const std::string& text, const std::filesystem::path& assetsDir);

}  // namespace vs
