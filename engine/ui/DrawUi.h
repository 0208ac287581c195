#pragma once

struct SDL_Renderer;
struct SDL_Rect;

#include "engine/core/Math.h"

namespace vs {

class Engine;
class Renderer;
class Widget;

// Draws every active Canvas's widgets, parents before children, at screen resolution, each
// canvas fitted into viewportPx (the main camera's viewport in screen pixels) and clipped to it.
// Fits Renderer::overlays.
// `skip` (the backdrop laid over the world already) is left out.
void drawUi(Engine& engine, SDL_Renderer* renderer, const SDL_Rect& viewportPx, const Widget* skip = nullptr);

// The first widget drawn, when it is a plain panel (no sprite) covering the whole viewport, with
// its colour: the renderer lays it over the low-resolution world before the one scaled copy, a
// twentieth of the pixels to blend. Nothing when the first widget is anything else.
const Widget* uiBackdrop(Engine& engine, const SDL_Rect& viewportPx, Color* color = nullptr);

// Draws the UI on every frame the renderer draws, its backdrop folded into the world picture.
void addUiOverlay(Renderer& renderer, Engine& engine);

}  // namespace vs
