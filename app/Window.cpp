#include "app/Window.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "game/GameModules.h"
#include "web/PageHooks.h"
#endif

#include "app/AppError.h"
#include "app/GhostChoice.h"
#include "app/Lifecycle.h"
#include "app/PlayerInput.h"
#include "app/Runner.h"
#include "app/UiOverlay.h"
#include "app/WindowPlacement.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/GamePads.h"
#include "engine/input/Input.h"
#include "engine/input/KeyMap.h"
#include "engine/render/Renderer.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/run/World.h"
#include "game/services/Recorder.h"

namespace vs {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr double kUnpacedFrame = 1.0 / 60;  // the cap when the screen does not pace the frames
constexpr int kMousePointer = 0;

class Play {
public:
    Play(Engine& engine, SDL_Window* window, Renderer& renderer) : engine_(engine), window_(window), renderer_(renderer) {}

    // False once the player closes the window.
    bool handle(const SDL_Event& e) {
        if (std::optional<AppEvent> app = lifecycleEvent(e)) {
            // Keys let go while the window is away never send their release: nothing stays held.
            if (*app == AppEvent::FocusLost || *app == AppEvent::Background) releaseAll();
            if (*app == AppEvent::Quitting)
                engine_.appEvent(*app);
            else
                playerAction(engine_, {"app", appEventName(*app)});
            return *app != AppEvent::Quitting;
        }
        for (const PadAction& a : pads_.handle(e)) act(a);
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT:
                playerAction(engine_, {"text", e.text.text});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    Vec2 at = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    if (e.type == SDL_MOUSEBUTTONDOWN) UiFocus::clear(engine_);  // the pointer took over
                    pointer(e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", kMousePointer, at, screen());
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    pointer("move", kMousePointer,
                            fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), screen());
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Fingers come in 0..1 of the window; each keeps its own id as its pointer.
                Vec2 size = screen();
                Vec2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
                int id = static_cast<int>(e.tfinger.fingerId);
                pointer(e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERMOTION ? "move" : "up", id, at, size);
                break;
            }
            default:
                break;
        }
        return true;
    }

    // Called after each frame: the taps that frame saw are let go now.
    void endFrame() {
        for (const std::string& name : releaseAfterFrame_) release(name);
        releaseAfterFrame_.clear();
        pressedThisFrame_.clear();
        followTextFocus();
    }

private:
    // A controller, in the keyboard's terms.
    void act(const PadAction& a) {
        switch (a.kind) {
            case PadAction::Kind::Hold:
                if (!navigate(a.key)) press(a.key);
                break;
            case PadAction::Kind::Release:
                release(a.key);
                break;
            case PadAction::Kind::Confirm:
                pressFocus();
                break;
            case PadAction::Kind::Back:
                key(SDLK_ESCAPE, true);
                key(SDLK_ESCAPE, false);
                break;
            case PadAction::Kind::Pause:
                playerAction(engine_, {"app", appEventName(AppEvent::PauseRequested)});
                break;
            case PadAction::Kind::Lost:
                playerAction(engine_, {"app", appEventName(AppEvent::ControllerLost)});
                break;
        }
    }

    // On the start menu, once the player steers the frame, left and right move it too: else the
    // buttons beside START (Settings, Jetpack...) could never be reached without a pointer.
    bool framesSideways(const std::string& dir) {
        if (dir != "left" && dir != "right") return false;
        const World* world = engine_.findComponent<World>();
        const Object* menu = world ? world->menu.get() : nullptr;
        return menu && menu->active() && UiFocus::focused(engine_, screen()) != nullptr;
    }

    // A direction moves the menu focus when no on-screen control of that name is showing
    // (in play, and for the start menu's left and right before a button is framed, the
    // direction plays instead).
    bool navigate(const std::string& dir) {
        if (!framesSideways(dir)) {
            for (OnScreenControl* c : engine_.findComponents<OnScreenControl>()) {
                if (!c->enabled || c->control != dir) continue;
                Rect r = c->screenRect(screen());
                // Under a panel (the pause menu's backdrop) it cannot be pressed: the menu has the keys.
                if (UiInput::widgetAt(engine_, {r.x + r.w / 2, r.y + r.h / 2}, screen()) == c) return false;
            }
        }
        Vec2 d = dir == "left" ? Vec2{-1, 0} : dir == "right" ? Vec2{1, 0} : dir == "up" ? Vec2{0, -1} : Vec2{0, 1};
        Vec2 size = screen();
        playerAction(engine_, {"focus", "move", d.x, d.y, size.x, size.y});
        return true;
    }
    void pressFocus() {
        Vec2 size = screen();
        playerAction(engine_, {"focus", "press", 0, 0, size.x, size.y});
    }

    void key(SDL_Keycode sym, bool down) {
        Input& input = engine_.module<Input>();
        if (down && !input.rebinding.empty()) {
            // The settings screen waits for a key: this one is bound, Escape keeps the old one.
            if (sym != SDLK_ESCAPE) KeyMap::bind(engine_.settings(), input.rebinding, sym);
            input.rebinding.clear();
            return;
        }
        if (down && sym == SDLK_BACKSPACE) playerAction(engine_, {"uikey", "backspace"});
        bool typing = UiInput::focusedTextInput(engine_) != nullptr;
        // Enter confirms a name being typed; otherwise Enter or Space press the focused button.
        if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
            if (typing)
                playerAction(engine_, {"uikey", "return"});
            else
                pressFocus();
        }
        if (down && sym == SDLK_SPACE && !typing) pressFocus();
        if (down && sym == SDLK_DOWN && !typing) navigate("down");
        if (down && !typing && (sym == SDLK_UP || sym == SDLK_LEFT || sym == SDLK_RIGHT)) {
            std::string dir = sym == SDLK_UP ? "up" : sym == SDLK_LEFT ? "left" : "right";
            if (navigate(dir)) return;
        }
        std::optional<std::string> name = KeyMap::action(engine_.settings(), sym);
        if (!name) return;
        // Escape while typing cancels the field's dialog and is not seen by the game.
        if (*name == "escape" && down && UiInput::focusedTextInput(engine_)) {
            playerAction(engine_, {"uikey", "escape"});  // through the recorder, as every action
            return;
        }
        // While the player types a name, R is a letter, not a restart.
        if (*name == "R" && down && UiInput::focusedTextInput(engine_)) return;
        if (down) {
            pressedThisFrame_.insert(*name);
            releaseAfterFrame_.erase(*name);
            press(*name);
        } else if (pressedThisFrame_.count(*name)) {
            // A tap shorter than a frame must still be seen by one frame.
            releaseAfterFrame_.insert(*name);
        } else {
            release(*name);
        }
    }

    void releaseAll() {
        for (const char* name : {"R", "left", "right", "up", "escape"}) release(name);
        pressedThisFrame_.clear();
        releaseAfterFrame_.clear();
    }

    // The arrow keys play the on-screen controls too, so a desktop player needs no mouse.
    void press(const std::string& name) { playerAction(engine_, {"key", name, true}); }
    void release(const std::string& name) { playerAction(engine_, {"key", name, false}); }
    void pointer(const char* kind, int id, Vec2 at, Vec2 size) {
        playerAction(engine_, {"pointer", kind, id, at.x, at.y, size.x, size.y});
    }

    // Text input (and a phone's on-screen keyboard) is on only while a field takes typing.
    void followTextFocus() {
        bool wanted = UiInput::focusedTextInput(engine_) != nullptr;
        if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
        if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
    }

    // The picture's pixels, which on a high-density display are more than the window's points.
    Vec2 screen() const { return renderer_.screenSize(); }
    Vec2 fromWindow(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        Vec2 size = screen();
        if (w <= 0 || h <= 0) return {x, y};
        return {x * size.x / static_cast<float>(w), y * size.y / static_cast<float>(h)};
    }

    Engine& engine_;
    SDL_Window* window_;
    Renderer& renderer_;
    std::set<std::string> pressedThisFrame_;
    std::set<std::string> releaseAfterFrame_;
    GamePads pads_;
};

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

struct WindowHandle {
    SDL_Window* window = nullptr;
    WindowHandle() {
        window = SDL_CreateWindow("Vaultspire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                  kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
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
          play_(engine_, window_.window, renderer_) {
        addUiOverlay(renderer_, engine_);
        setIcon();
        restoreWindow(window_.window, engine_.settings());  // shown where the player left it
        engine_.setScreenSize(renderer_.screenSize());
        prepareClimbs(engine_, start_, false, &ghost_);
        engine_.module<Recorder>().attach(0);  // frames of any length, as the window reports them
        loadStartScene(engine_, scene_);  // recorded from here: every run of this window is a replay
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
        Vec2 size = renderer_.screenSize();  // the window may have been resized
        if (size != engine_.screenSize()) playerAction(engine_, {"screen", size.x, size.y});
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
            if (!play_.handle(e)) running = false;
        }
        followFullscreen(window_.window, engine_.settings());  // the settings screen or F11 turned it over
        uint64_t now = SDL_GetPerformanceCounter();
#ifndef __EMSCRIPTEN__
        // A driver that says it paces by vsync and does not would make frames shorter than any
        // display shows, which a verifier takes for slowed time: wait out the shortest frame.
        double early = Replay::kShortestFrame - static_cast<double>(now - last_) / ticksPerSecond_;
        if (early > 0) {
            SDL_Delay(static_cast<Uint32>(early * 1000.0) + 1);
            now = SDL_GetPerformanceCounter();
        }
#endif
        // Rounded as the replay keeps it, so that playing the replay gives this very frame.
        float dt = Replay::fromUnits(
            Replay::toUnits(std::min(static_cast<double>(now - last_) / ticksPerSecond_, Replay::kLongestFrame)));
        last_ = now;
        engine_.module<Recorder>().frameStarting(dt);
        engine_.frame(dt);
        renderer_.draw(engine_);
        renderer_.present();
        capFrame(now);
        play_.endFrame();
        // The game closed itself (the back key on the start menu).
        if (engine_.quitRequested()) {
            rememberWindow(window_.window, engine_.settings());
            engine_.appEvent(AppEvent::Quitting);
            running = false;
        }
        return running;
    }

private:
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
    Play play_;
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
// The browser owns the loop: one frame per animation frame for as long as the page is open.
void browserFrame(void* game) {
    try {
        static_cast<WindowGame*>(game)->frame();
    } catch (const std::exception& e) {
        log::error(e.what());
        emscripten_cancel_main_loop();
    }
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
    while (game.frame()) {
    }
    return 0;
}
#endif

}  // namespace vs
