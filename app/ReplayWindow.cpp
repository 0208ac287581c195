// `vaultspire replay FILE`: the recorded run in a window at its own speed, with a badge.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <SDL.h>

#include "app/AppError.h"
#include "app/AssetsLocation.h"
#include "app/ReplayBadge.h"
#include "app/ReplayPlayer.h"
#include "app/UiOverlay.h"
#include "app/WindowPlacement.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/LaunchSelf.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widget.h"
#include "game/GameModules.h"

namespace vs {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr double kHoldAtEnd = 2.0;  // seconds the last picture stays before the window closes

struct SdlWindow {
    SDL_Window* window = nullptr;
    SdlWindow() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw AppError(1, std::string("cannot open a window: ") + SDL_GetError());
        // Opened from a game's window (WATCH REPLAY), it goes beside that one: over it, it would
        // look as if the game itself had jumped back in time.
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kWindowWidth, h = kWindowHeight;
        SDL_Rect opener, usable;
        if (parseWindowRect(std::getenv(kOpenerWindowVariable), opener)) {
            SDL_Point centre{opener.x + opener.w / 2, opener.y + opener.h / 2};
            int display = 0;
            for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d)
                if (SDL_Rect b; SDL_GetDisplayBounds(d, &b) == 0 && SDL_PointInRect(&centre, &b)) display = d;
            if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
                w = std::min(opener.w, usable.w);
                h = std::min(opener.h, usable.h);
                SDL_Point at = placeBeside(opener, usable, w, h);
                x = at.x;
                y = at.y;
            }
        }
        window = SDL_CreateWindow("Vaultspire replay", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            SDL_Quit();
            throw AppError(1, std::string("cannot open a window: ") + SDL_GetError());
        }
    }
    ~SdlWindow() {
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The badge's button a tap at this window point lands on ("" for none). Only asked, never
// handed to the game: the replay's own inputs are the only ones it gets.
std::string badgeButtonAt(Engine& engine, SDL_Window* window, Renderer& renderer, float x, float y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    Vec2 size = renderer.screenSize();
    Vec2 at = w > 0 && h > 0 ? Vec2{x * size.x / static_cast<float>(w), y * size.y / static_cast<float>(h)} : Vec2{x, y};
    for (Widget* widget = UiInput::widgetAt(engine, at, size); widget;) {
        Object& o = widget->object();
        if (o.name == "ReplayCloseButton" || o.name == "ReplayRaceButton") return o.name;
        Object* parent = o.transform.parent();
        widget = parent ? parent->get<Widget>() : nullptr;
    }
    return {};
}

// "Race this run": a climb of the replay's own tower, in a window of its own, with the run as
// its ghost. The replay window then closes. The viewer's tap, never the replay's: the replay's
// engine (which opens nothing while it plays) is not asked.
void raceIt(const std::string& file, const std::string& dataDir) {
    std::string replay = file;
    if (replay.find("://") == std::string::npos) replay = std::filesystem::absolute(file).string();
    std::vector<std::string> args{"play", "--ghost", replay};
    // The climb is the viewer's own, in the data folder this window was given.
    if (!dataDir.empty()) args.insert(args.end(), {"--data-dir", std::filesystem::absolute(dataDir).string()});
    log::line("replay: race it: play --ghost " + replay);
    spawnSelf(args);
}

// False once the viewer asks to leave (Escape, Back, the badge's X or RACE IT, or closing the window).
bool viewerStays(Engine& engine, SDL_Window* window, Renderer& renderer, const ReplayOptions& options) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) return false;
        std::string button;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            button = badgeButtonAt(engine, window, renderer, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_FINGERDOWN) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            button =
                badgeButtonAt(engine, window, renderer, e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        }
        if (button == "ReplayRaceButton") raceIt(options.file, options.dataDir);
        if (!button.empty()) return false;
    }
    return true;
}

}  // namespace

int replayWindow(const ReplayOptions& options) {
    std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : checkedDataDir(options.dataDir);
    ReplayPlayer player(options.file);
    SdlWindow window;
    registerAllTypes();
    GameEngine engine(player.config(false));
    UiTexturesGuard uiTextures;
    Renderer renderer(window.window);
    addUiOverlay(renderer, engine);
    player.begin(engine);
    addReplayBadge(engine);
    player.noticeOpening(engine, dataDir);
    log::line("replay: " + options.file + " (" + std::to_string(player.replay().frames) + " frames; Escape leaves)");

    // Frames before the run started (the start menu) are played at once: the viewer came for the climb.
    while (!player.done() && player.frame() < player.replay().startFrame) player.step(engine);
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t due = SDL_GetPerformanceCounter();
    while (!player.done()) {
        if (!viewerStays(engine, window.window, renderer, options)) return 0;
        // Never longer than the window's own longest frame: a file cannot freeze the window.
        due += static_cast<uint64_t>(
            std::min(player.replay().frameTime(player.frame()), static_cast<float>(Replay::kLongestFrame)) * ticksPerSecond);
        player.step(engine);
        renderer.draw(engine);
        renderer.present();
        uint64_t now = SDL_GetPerformanceCounter();
        if (now < due)
            SDL_Delay(static_cast<uint32_t>((due - now) * 1000 / static_cast<uint64_t>(ticksPerSecond)));
        else
            due = now;  // a slow machine shows the replay slower rather than skipping frames
    }
    showReplayOver(engine);
    renderer.draw(engine);
    renderer.present();
    uint64_t end = SDL_GetPerformanceCounter() + static_cast<uint64_t>(kHoldAtEnd * ticksPerSecond);
    while (SDL_GetPerformanceCounter() < end && viewerStays(engine, window.window, renderer, options)) SDL_Delay(16);
    return 0;
}

}  // namespace vs
