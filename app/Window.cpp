#include "app/Window.h"

#include <algorithm>
#include <optional>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "web/PageHooks.h"
#endif

#include "app/AppError.h"
#include "app/GhostChoice.h"
#include "app/Lifecycle.h"
#include "app/PlayerInput.h"
#include "app/Runner.h"
#include "app/UiOverlay.h"
#include "app/WindowInput.h"
#include "app/WindowPlacement.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/Renderer.h"
#include "game/GameModules.h"
#include "game/services/Recorder.h"

namespace vs {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr double kUnpacedFrame = 1.0 / 60;  // the cap when the screen does not pace the frames

struct SdlVideo {
    SdlVideo() {
        // A finger is a pointer of its own: SDL must not also report it as the mouse, nor the reverse.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
            throw AppError(1, std::string("cannot open a window: ") + SDL_GetError());
    }
    ~SdlVideo() { SDL_Quit(); }
};

#ifdef __EMSCRIPTEN__
// A page's canvas has one pixel for each CSS pixel, and the browser scales it up to the screen:
// the picture is pixel art already scaled up, and a phone drawing 2-3 device pixels for each
// spends most of a frame filling and compositing them.
constexpr Uint32 kPixelDensity = 0;
#else
constexpr Uint32 kPixelDensity = SDL_WINDOW_ALLOW_HIGHDPI;
#endif

struct WindowHandle {
    SDL_Window* window = nullptr;
    WindowHandle() {
        window = SDL_CreateWindow("Vaultspire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                                  SDL_WINDOW_RESIZABLE | kPixelDensity | SDL_WINDOW_HIDDEN);
        if (!window) throw AppError(1, std::string("cannot open a window: ") + SDL_GetError());
    }
    ~WindowHandle() { SDL_DestroyWindow(window); }
};

}  // namespace

// Everything one open game window needs for a frame.
class OpenWindow {
public:
    explicit OpenWindow(const StartOptions& options)
        : start_(options),
          ghost_(planGhost(start_)),  // may take the raced replay's scene and day
          config_(makeConfig(start_, false, {kWindowWidth, kWindowHeight})),
          scene_(scenePath(start_, config_)),
          engine_(config_),
          renderer_(window_.window),
          input_(engine_, window_.window, renderer_) {
        addUiOverlay(renderer_, engine_);
        setIcon();
        restoreWindow(window_.window, engine_.settings());  // shown where the player left it
        engine_.setScreenSize(renderer_.screenSize());
        prepareClimbs(engine_, start_, false, &ghost_);
        engine_.module<Recorder>().attach(0);  // frames of any length, as the window reports them
        loadStartScene(engine_, scene_);       // recorded from here: every run of this window is a replay
        last_ = SDL_GetPerformanceCounter();
    }
    ~OpenWindow() {
        SDL_StopTextInput();
        // SDL turns SIGINT and SIGTERM into the same quit as closing the window.
        saveOnQuit(engine_);
        // The engine still finishes its requests (a score just sent) before the program ends: out of sight.
        SDL_HideWindow(window_.window);
    }

    Engine& engine() { return engine_; }

    // Runs one frame: events, the engine's tick, drawing, the end of the frame. False once the window closes.
    bool frame() {
#ifdef __EMSCRIPTEN__
        if (std::optional<bool> running = framePart()) return *running;
#endif
        followScreen();
        engine_.startPending();  // what the player touches has started, even right after a scene load
        bool running = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (isFullscreenKey(e)) {
                toggleFullscreen(engine_.settings());
                continue;
            }
            std::optional<AppEvent> app = lifecycleEvent(e);
            if (app == AppEvent::Quitting || app == AppEvent::FocusLost) rememberWindow(window_.window, engine_.settings());
            if (!input_.handle(e)) running = false;
        }
        followFullscreen(window_.window, engine_.settings());  // the settings screen or F11 turned it over
        uint64_t now = SDL_GetPerformanceCounter();
        // A driver that says it paces by vsync and does not (or a browser calling back twice in a
        // moment) would make frames shorter than any display shows, which a verifier takes for
        // slowed time: the desktop waits out the shortest frame; a page, which must not wait, lets
        // this call go and runs the frame at the next one.
        double early = Replay::kShortestFrame - static_cast<double>(now - last_) / ticksPerSecond_;
        if (early > 0) {
#ifdef __EMSCRIPTEN__
            return running;
#else
            SDL_Delay(static_cast<Uint32>(early * 1000.0) + 1);
            now = SDL_GetPerformanceCounter();
#endif
        }
        // Rounded as the replay keeps it, so that playing the replay gives this very frame.
        float dt = Replay::fromUnits(
            Replay::toUnits(std::min(static_cast<double>(now - last_) / ticksPerSecond_, Replay::kLongestFrame)));
        last_ = now;
        engine_.module<Recorder>().frameStarting(dt);
#ifdef __EMSCRIPTEN__
        const double workStart = emscripten_get_now();
        engine_.beginFrame(dt);
        if (engine_.frameUnfinished()) return running;  // the scene load follows, a part a call
        // A frame that took long draws in the next call; never two in a row, so a phone that is
        // slow at every frame still draws each one at once.
        if (emscripten_get_now() - workStart > kDrawLaterMs && !drewLater_) {
            drawLater_ = true;
            return endFrame() && running;
        }
        drewLater_ = false;
#else
        engine_.frame(dt);
#endif
        renderer_.draw(engine_);
        renderer_.present();
        capFrame(now);
        return endFrame() && running;
    }

private:
    void followScreen() {
        Vec2 size = renderer_.screenSize();  // the window may have been resized
        if (size != engine_.screenSize()) playerAction(engine_, {"screen", size.x, size.y});
    }

    // After the engine's frame: false when the game closed itself (the back key on the start menu).
    bool endFrame() {
        input_.endFrame();
        if (!engine_.quitRequested()) return true;
        rememberWindow(window_.window, engine_.settings());
        engine_.appEvent(AppEvent::Quitting);
        return false;
    }

#ifdef __EMSCRIPTEN__
    // A page has one thread for the game and the browser, and a slow phone's browser misses its
    // frames (taps, sound, the picture) while a call runs long. So a frame with much to do is
    // spread over calls, in the order the whole frame has: a scene load's removal of the old
    // scene, its build of the new one, the new scene's starts, then the new scene's first frame;
    // the picture of a frame that took long comes in the next call. Nothing else of the game runs
    // between the parts, so a run plays the same as in one piece (and as its replay does).
    // Returns what frame() returns when this call did a part, nothing when a frame is due.
    std::optional<bool> framePart() {
        if (drawLater_) {
            drawLater_ = false;
            drewLater_ = true;
            renderer_.draw(engine_);
            renderer_.present();
            return true;
        }
        if (engine_.frameUnfinished()) {
            engine_.continueFrame();
            if (engine_.frameUnfinished()) return true;
            startLater_ = true;
            return endFrame();
        }
        if (startLater_) {
            startLater_ = false;
            followScreen();
            engine_.startPending();
            return true;
        }
        return std::nullopt;
    }
    static constexpr double kDrawLaterMs = 20;
    bool drawLater_ = false;
    bool drewLater_ = false;
    bool startLater_ = false;
#endif

    // Without vsync a frame would take no time at all: it waits out the rest of 1/60 s instead.
    void capFrame(uint64_t frameStart) {
        if (vsync_) return;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond_;
        if (spent < kUnpacedFrame) SDL_Delay(static_cast<Uint32>((kUnpacedFrame - spent) * 1000.0));
    }

    // The knight, as the desktop's menu shows him too.
    void setIcon() {
        std::string file = (config_.assetsDir / "sprites" / "icon.png").string();
        if (SDL_Surface* icon = IMG_Load(file.c_str())) {
            SDL_SetWindowIcon(window_.window, icon);
            SDL_FreeSurface(icon);
        } else {
            log::warn("no window icon: " + file + ": " + IMG_GetError());
        }
    }

    struct Types {
        Types() { registerAllTypes(); }
    };

    SdlVideo video_;
    WindowHandle window_;
    Types types_;
    StartOptions start_;
    GhostPlan ghost_;
    EngineConfig config_;
    std::string scene_;
    GameEngine engine_;
    UiTexturesGuard uiTextures_;
    Renderer renderer_;
    WindowInput input_;
    const double ticksPerSecond_ = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last_ = 0;
    bool vsync_ = renderer_.vsync();
};

WindowGame::WindowGame(const StartOptions& options) : window_(std::make_unique<OpenWindow>(options)) {}
WindowGame::~WindowGame() = default;
Engine& WindowGame::engine() { return window_->engine(); }
bool WindowGame::frame() { return window_->frame(); }

namespace {

#ifdef __EMSCRIPTEN__
// The page's own frame timer (shell.html): how long the game's work took this frame.
EM_JS(void, reportFrameTime, (double ms), {
    if (Module.vsFrameDone) Module.vsFrameDone(ms);
});

// The browser owns the loop: one frame per animation frame for as long as the page is open.
void browserFrame(void* game) {
    const double start = emscripten_get_now();
    try {
        static_cast<WindowGame*>(game)->frame();
    } catch (const std::exception& e) {
        log::error(e.what());
        emscripten_cancel_main_loop();
    }
    reportFrameTime(emscripten_get_now() - start);
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
int playWindow(const StartOptions& options) {
    StartOptions web = options;
    if (web.dataDir.empty()) web.dataDir = "/saves";  // the page keeps this folder in its own storage
    auto* game = new WindowGame(web);
    setPageEngine(&game->engine());
    emscripten_set_main_loop_arg(browserFrame, game, 0, true);
    return 0;
}
#else
int playWindow(const StartOptions& options) {
    WindowGame game(options);
    while (game.frame()) {}
    return 0;
}
#endif

}  // namespace vs
