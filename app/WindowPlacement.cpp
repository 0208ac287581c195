#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace vs {

namespace {

constexpr int kSmallest = 200;  // a window smaller than this is a mistake, not a choice
constexpr int kLargest = 16384;
constexpr int kMustShow = 64;  // pixels of the window that must lie on some screen

bool onSomeScreen(const SDL_Rect& r) {
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect screen, overlap;
        if (SDL_GetDisplayBounds(d, &screen) == 0 && SDL_IntersectRect(&r, &screen, &overlap) && overlap.w >= kMustShow &&
            overlap.h >= kMustShow)
            return true;
    }
    return false;
}

// The frame around the client area as far as SDL knows it (all 0 without a window manager,
// or before the window manager has framed the window).
SDL_Rect frameBorders(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return {0, 0, 0, 0};
    return {left, top, right, bottom};
}

}  // namespace

void restoreWindow(SDL_Window* window, Settings& settings) {
    const char* keys[] = {"windowX", "windowY", "windowWidth", "windowHeight"};
    bool any = false, all = true;
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        any = any || settings.has(keys[i]);
        std::optional<int> n = settings.tryInt(keys[i]);
        all = all && n;
        if (n) v[i] = *n;
    }
#ifdef __EMSCRIPTEN__
    // A page's canvas takes the page's size: a size kept from a phone held the other way would
    // stretch the picture until the next turn.
    any = false;
#endif
    if (any) {
        SDL_Rect r{v[0], v[1], v[2], v[3]};
        bool sane = all && r.w >= kSmallest && r.h >= kSmallest && r.w <= kLargest && r.h <= kLargest;
        if (sane && onSomeScreen(r)) {
            SDL_SetWindowSize(window, r.w, r.h);
            // The place kept is the frame's corner: SDL takes the client area's, and takes the known
            // borders off again; an unframed window is framed by the window manager at this corner.
            const SDL_Rect border = frameBorders(window);
            SDL_SetWindowPosition(window, r.x + border.x, r.y + border.y);
        } else {
            log::warn("settings: the stored window place is damaged or off every screen; using the default");
        }
    }
    followFullscreen(window, settings);
    SDL_ShowWindow(window);
}

void rememberWindow(SDL_Window* window, Settings& settings) {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    // The frame's corner, where a window manager puts a new window asked for at this place: else
    // each launch would come back lower and to the right by the title bar and border.
    const SDL_Rect border = frameBorders(window);
    x -= border.x;
    y -= border.y;
    const std::pair<const char*, int> values[] = {{"windowX", x}, {"windowY", y}, {"windowWidth", w}, {"windowHeight", h}};
    for (auto [key, value] : values)
        if (settings.tryInt(key) != value) settings.setInt(key, value);
}

void followFullscreen(SDL_Window* window, Settings& settings) {
    bool wanted = settings.getInt("fullscreen") == 1;
    bool now = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (wanted == now) return;
    if (wanted) rememberWindow(window, settings);  // the windowed place, to come back to
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn(std::string("fullscreen: ") + SDL_GetError());
        settings.setInt("fullscreen", now ? 1 : 0);  // say what the window really does
    }
}

bool isFullscreenKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    SDL_Keycode k = e.key.keysym.sym;
    return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
}

void toggleFullscreen(Settings& settings) { settings.setInt("fullscreen", settings.getInt("fullscreen") == 1 ? 0 : 1); }

SDL_Point placeBeside(const SDL_Rect& opener, const SDL_Rect& usable, int w, int h) {
    constexpr int kGap = 16;      // between the two windows' frames
    constexpr int kCascade = 48;  // about a title bar: the opener's title stays in view
    const int top = std::clamp(opener.y, usable.y, std::max(usable.y, usable.y + usable.h - h));
    if (opener.x + opener.w + kGap + w <= usable.x + usable.w) return {opener.x + opener.w + kGap, top};
    if (opener.x - kGap - w >= usable.x) return {opener.x - kGap - w, top};
    const int x = std::clamp(opener.x + kCascade, usable.x, std::max(usable.x, usable.x + usable.w - w));
    const int y = std::clamp(opener.y + kCascade, usable.y, std::max(usable.y, usable.y + usable.h - h));
    return {x, y};
}

bool parseWindowRect(const char* text, SDL_Rect& out) {
    if (!text) return false;
    int x = 0, y = 0, w = 0, h = 0;
    char extra = 0;
    if (std::sscanf(text, "%d,%d,%d,%d%c", &x, &y, &w, &h, &extra) != 4) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || x < -65536 || x > 65536 || y < -65536 || y > 65536) return false;
    out = {x, y, w, h};
    return true;
}

}  // namespace vs
