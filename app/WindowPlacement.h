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

}  // namespace vs
