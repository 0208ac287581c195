#pragma once
#include <filesystem>
#include <string>

namespace vs {

// One hash of the assets that shape a run: the scenes, templates and patterns, the sprite
// sheets' layouts and the configuration (but for the servers' addresses, which differ from one
// installation to another and shape nothing). A replay carries it, so that a verifier with other
// assets knows it cannot judge the run. 16 hexadecimal digits; read once per folder.
const std::string& runAssetsHash(const std::filesystem::path& assetsDir);

}  // namespace vs
