// Ghosts: a drawn frame of the climb racing one and three ghosts against the same frame racing
// none, timed in turns in this process; and the ghost track of a three-minute run, as the
// verifier's re-simulation makes it, against the 32 KB a track may take.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "app/Startup.h"
#include "bench/Bench.h"
#include "engine/EngineModules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/Path.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/UiPainter.h"
#include "game/GameModules.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrack.h"
#include "verify/Verifier.h"

namespace vs::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kTrackBudgetBytes = 32 * 1024;

// The climb under way, drawn as the window draws it, racing `ghosts` copies of one track.
struct Race {
    std::unique_ptr<FullEngine> engine;
    std::unique_ptr<Renderer> renderer;

    Race(int ghosts, const std::shared_ptr<const GhostTrack>& track) {
        engine = std::make_unique<FullEngine>(EngineConfig{assetsDir(), {}, 5, true, {kWidth, kHeight}});
        engine->setScreenSize({kWidth, kHeight});
        engine->settings().setInt("tutorialShown", 1);
        addGameModules(*engine);
        for (int i = 0; i < ghosts; ++i) engine->module<GhostRace>().race("ghost" + std::to_string(i), track);
        engine->loadSceneNow("gameplay");
        renderer = std::make_unique<Renderer>(kWidth, kHeight);
        addUiOverlay(*renderer, *engine);
        engine->frame(kFrame);
        callOperation(*engine, "World.World.GameStart", {});
        for (int i = 0; i < 60; ++i) engine->frame(kFrame);
        for (int i = 0; i < 3; ++i) frame();  // the textures a frame needs are made before timing
    }
    ~Race() {
        renderer.reset();
        forgetUiTextures();
    }
    void frame() {
        engine->frame(kFrame);
        renderer->draw(*engine);
        SDL_RenderFlush(renderer->sdl());
    }
};

}  // namespace

std::vector<Ratio> ghostRatios(bool quick) {
    fs::path dir = fs::temp_directory_path() / ("vs_bench_ghost_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    registerAllTypes();
    log::Sink previous = log::setSink([](const std::string&) {});
    std::string replay, trackBytes;
    try {
        replay = recordThreeMinuteClimb(dir / "data");
        Verifier verifier(assetsDir().string());
        trackBytes = verifier.verify(replay, {216'000, 60.0, 256u << 20}).ghostTrack;
    } catch (...) {
        log::setSink(previous);
        fs::remove_all(dir);
        throw;
    }
    log::setSink(previous);
    fs::remove_all(dir);
    std::optional<GhostTrack> decoded = GhostTrack::decode(trackBytes);
    if (!decoded) throw std::runtime_error("the verifier's ghost track of the climb does not decode");
    const size_t steps = decoded->samples.size();
    // The frames' ghosts stay in the picture the whole time (the climb's own ghost would leave
    // it upward): they run and fall about beside the standing knight, turning as they go.
    auto inView = std::make_shared<GhostTrack>();
    inView->name = "Bench";
    inView->height = 42;
    inView->states = {"idle", "running", "falling"};
    for (int i = 0; i < 60'000; ++i)
        inView->samples.push_back({GhostTrack::quantize(3.0f * std::sin(static_cast<float>(i) / 40.0f)),
                                   GhostTrack::quantize(2.0f + 1.5f * std::sin(static_cast<float>(i) / 25.0f)),
                                   std::cos(static_cast<float>(i) / 40.0f) < 0, static_cast<uint8_t>((i / 90) % 3)});
    std::shared_ptr<const GhostTrack> track = inView;

    std::vector<Ratio> out;
    OffscreenSdl sdl;
    previous = log::setSink([](const std::string&) {});
    for (int ghosts : {1, 3}) {
        // One engine, its ghosts switched off and on between turns: two engines side by side
        // differ by more than a ghost costs.
        Race race(ghosts, track);
        auto show = [&](bool on) {
            for (Object* o : race.engine->objects())
                if (o->tag == "Ghost" || o->name == "GhostLabel") o->setActive(on);
        };
        std::vector<double> with, without;
        const int calls = quick ? 10 : 30;
        for (int round = 0; round < (quick ? 5 : 15); ++round) {
            show(true);
            with.push_back(timeInTurns([&] { race.frame(); }, [] {}, calls, 1).a);
            show(false);
            without.push_back(timeInTurns([&] { race.frame(); }, [] {}, calls, 1).a);
        }
        Ratio r{ghosts == 1 ? "drawn frame with a ghost / without" : "drawn frame with three ghosts / without",
                median(with),
                median(without),
                ghosts == 1 ? 1.05 : 1.15,
                {}};
        r.note = "the gameplay scene playing, 1080x1920 software; the same climb with its ghosts off";
        out.push_back(r);
    }
    log::setSink(previous);
    Ratio size{"ghost track of a 3-minute run / 32 KB", static_cast<double>(trackBytes.size()), kTrackBudgetBytes, 1.0, {}};
    size.unit = "bytes";
    size.note = std::to_string(steps) + " steps, the verifier's re-simulation of a scripted climb";
    out.push_back(size);
    return out;
}

}  // namespace vs::bench
