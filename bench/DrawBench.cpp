// What a drawn 1080x1920 frame costs with SDL's software renderer, playing and on the start
// menu, against a bare anchor built here: 600 tile sprites drawn from one sheet into a 240x427
// target and scaled once to the screen, the way the engine is meant to draw.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/data/Path.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenViewport.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/UiPainter.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"

namespace vs::bench {
namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kTargetW = 240, kTargetH = 427;  // 15 x 26.7 tiles of 16 px: the game's view
constexpr int kAnchorSprites = 600;
constexpr int kCalls = 20;
constexpr int kRounds = 7;
constexpr float kFrame = 1.0f / 60.0f;

// The anchor: nothing but SDL, the sheet and the target.
class Anchor {
public:
    Anchor() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_Surface* sheet = IMG_Load((assetsDir() / "sprites" / "tiles.png").string().c_str());
        if (!renderer_ || !sheet) throw std::runtime_error(std::string("draw anchor: ") + SDL_GetError());
        sheet_ = SDL_CreateTextureFromSurface(renderer_, sheet);
        SDL_FreeSurface(sheet);
        // The screen's format and no blending: the one scaled copy converts nothing.
        target_ = SDL_CreateTexture(renderer_, surface_->format->format, SDL_TEXTUREACCESS_TARGET, kTargetW + 1, kTargetH + 1);
        if (!sheet_ || !target_) throw std::runtime_error(std::string("draw anchor: ") + SDL_GetError());
        SDL_SetTextureBlendMode(sheet_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    }
    ~Anchor() {
        if (target_) SDL_DestroyTexture(target_);
        if (sheet_) SDL_DestroyTexture(sheet_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    void draw() {
        SDL_SetRenderTarget(renderer_, target_);
        SDL_SetRenderDrawColor(renderer_, 20, 24, 40, 255);
        SDL_RenderClear(renderer_);
        for (int i = 0; i < kAnchorSprites; ++i) {
            SDL_Rect src{1 + 17 * (i % 4), 1, 16, 16};
            SDL_Rect dst{(i * 37) % kTargetW, (i * 53) % kTargetH, 16, 16};
            SDL_RenderCopy(renderer_, sheet_, &src, &dst);
        }
        // The one scaled copy covers the whole screen: nothing is cleared under it, as the anchor
        // measured outside the game does it.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_Rect src{0, 0, kTargetW, kTargetH};
        SDL_Rect screen{0, 0, kWidth, kHeight};
        SDL_RenderCopy(renderer_, target_, &src, &screen);
        SDL_RenderFlush(renderer_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* sheet_ = nullptr;
    SDL_Texture* target_ = nullptr;
};

// The gameplay scene drawn as the window draws it: world, then the UI at screen resolution.
struct Drawn {
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<Renderer> renderer;

    explicit Drawn(bool playing) {
        registerEngineTypes();
        registerGameTypes();
        engine = std::make_unique<GameEngine>(EngineConfig{assetsDir(), {}, 5, true, {kWidth, kHeight}});
        engine->setScreenSize({kWidth, kHeight});
        engine->settings().setInt("tutorialShown", 1);  // straight to the menu, then the climb
        engine->loadSceneNow("gameplay");
        renderer = std::make_unique<Renderer>(kWidth, kHeight);
        addUiOverlay(*renderer, *engine);
        step();  // the world finds the knight at its first frame
        if (playing) callOperation(*engine, "World.World.GameStart", {});
        for (int i = 0; i < 60; ++i) step();
        for (int i = 0; i < 3; ++i) draw();  // the textures a frame needs are made before timing
    }
    ~Drawn() {
        renderer.reset();
        forgetUiTextures();
    }
    void step() { engine->frame(kFrame); }
    void draw() {
        renderer->draw(*engine);  // cameras' pre-cull included
        SDL_RenderFlush(renderer->sdl());
    }
};

}  // namespace

std::vector<Ratio> drawnFrameRatios(bool quick) {
    OffscreenSdl sdl;
    std::vector<Ratio> out;
    Anchor anchor;
    for (bool playing : {true, false}) {
        Drawn scene(playing);
        auto drawOne = [&] { scene.draw(); };
        auto advance = [&] { scene.step(); };  // the game moves on between rounds, untimed
        std::vector<double> measured, baseline;
        Pair t{};
        for (int round = 0; round < (quick ? 2 : kRounds); ++round) {
            Pair p = timeInTurns(
                drawOne, [&] { anchor.draw(); }, quick ? kCalls / 4 : kCalls, 1);
            measured.push_back(p.a);
            baseline.push_back(p.b);
            for (int i = 0; i < 5; ++i) advance();
        }
        std::sort(measured.begin(), measured.end());
        std::sort(baseline.begin(), baseline.end());
        t.a = measured[measured.size() / 2];
        t.b = baseline[baseline.size() / 2];
        Ratio r{playing ? "drawn frame playing / low-res anchor" : "drawn frame on the menu / low-res anchor", t.a, t.b, 2.0, {}};
        // The picture as the player's settings make it (pixel-perfect by default: smaller than the screen).
        const ScreenViewport fit = fitScreenViewport(Camera::main(*scene.engine), kWidth, kHeight);
        r.note = "1080x1920 software, picture " + std::to_string(fit.w) + "x" + std::to_string(fit.h) +
                 (fit.wholeScale > 0 ? " at " + std::to_string(fit.wholeScale) + "x" : std::string(" filled")) + "; anchor " +
                 std::to_string(kAnchorSprites) + " sprites into " + std::to_string(kTargetW) + "x" + std::to_string(kTargetH);
        out.push_back(r);
    }
    return out;
}

}  // namespace vs::bench
