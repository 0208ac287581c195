#pragma once
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace vs {

template <class T>
class Schema;

// An orthographic camera at its object's position. The viewport is a fraction of the screen
// (x, y from the bottom-left); outside it the screen is cleared to black. fitScreenViewport says
// where on a given screen the picture lands.
class Camera final : public Component {
public:
    static void describe(Schema<Camera>& s);
    float orthographicSize = 10;  // half the visible height in world units
    Rect viewport{0, 0, 1, 1};
    Color background{0.05f, 0.05f, 0.12f, 1};
    // Scale the picture by the largest whole number that fits inside the viewport, so every
    // world pixel is the same square of screen pixels; the bands grow to take the rest.
    bool pixelPerfect = false;
    // The screen outside the viewport shows the scenery instead of black bands: backdrop sprites
    // (SpriteRenderer::backdrop) carry on there, beside the view's columns the bandSprite is
    // tiled on the world's grid, and the whole is darkened by bandShade (0 to 1). The view
    // itself, and so what the game simulates and a replay plays, is the same on every screen.
    bool fillScreen = true;
    Sprite bandSprite;
    float bandShade = 0.35f;
    // The camera that draws the game; the first such camera found is used.
    static Camera* main(Engine& engine);
};

}  // namespace vs
