#pragma once
// The real window loop for a test: SDL's offscreen video and a silent sound driver, a data folder
// of its own, the tutorial already seen and no score server, so frames depend only on the input.
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/Window.h"
#include "tests/play/PlayRun.h"

namespace vs::play {

inline std::unique_ptr<vs::WindowGame> openWindowGame(const fs::path& dir, uint64_t seed) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << R"({"tutorialShown": 1, "scoreServer": ""})";
    vs::StartOptions options;
    options.dataDir = (dir / "data").string();
    options.seed = seed;
    return std::make_unique<vs::WindowGame>(options);
}

}  // namespace vs::play
