#pragma once

struct SDL_Renderer;
struct SDL_Rect;

namespace vs {

class Engine;

// Draws every active Canvas's widgets, parents before children, at screen resolution, each
// canvas fitted into viewportPx (the main camera's viewport in screen pixels) and clipped to it.
// Fits Renderer::overlays.
void drawUi(Engine& engine, SDL_Renderer* renderer, const SDL_Rect& viewportPx);

}  // namespace vs
