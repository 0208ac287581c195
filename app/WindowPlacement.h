#pragma once
#include <SDL.h>

namespace vs {

class Settings;

// The desktop window as the player left it: size, position and fullscreen, kept in the
// player's settings ("windowX", "windowY", "windowWidth", "windowHeight", "fullscreen").

// Puts a freshly made (hidden) window where it was last time, when that still fits a screen;
// otherwise the default place, with one warning. Then shows it.
void restoreWindow(SDL_Window* window, Settings& settings);
// Keeps the windowed size and position (not while fullscreen).
void rememberWindow(SDL_Window* window, Settings& settings);
// The stored "fullscreen" (1 on, anything else off) reaches the window when it changed.
void followFullscreen(SDL_Window* window, Settings& settings);
// F11, or Alt+Enter, pressed: turns the stored "fullscreen" over.
bool isFullscreenKey(const SDL_Event& e);
void toggleFullscreen(Settings& settings);

// Where a second window of w x h goes so that it hides nothing of `opener`: beside it on the right
// when the screen's usable area has room, else on the left, else across it, lower and to the right
// by a title bar's height, kept on the screen.
SDL_Point placeBeside(const SDL_Rect& opener, const SDL_Rect& usable, int w, int h);
// The opener's place as "X,Y,W,H" (the launcher's environment variable), or nothing.
bool parseWindowRect(const char* text, SDL_Rect& out);

}  // namespace vs
