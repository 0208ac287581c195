#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TextLayout.h"

struct SDL_Renderer;

namespace vs {

// Draws widgets into an SDL renderer in screen pixels. The textures it makes (one per sprite
// sheet, one per rendered text) are kept between frames for that renderer.
class UiPainter {
public:
    UiPainter(SDL_Renderer* renderer, double unscaledTime);
    ~UiPainter();  // lets go of the rendered texts not drawn this frame, past a few
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void fill(const Rect& rectPx, Color color);
    // The sprite stretched over the rectangle with nearest filtering, tinted.
    void sprite(const Rect& rectPx, const Sprite& sprite, Color tint);
    // A sprite when there is one, else a filled rectangle.
    void box(const Rect& rectPx, const Sprite& sprite, Color color);
    // Lines laid out by layoutText for a box at boxPx.
    void text(const Rect& boxPx, const TextLayout& layout, const std::string& font, Color color);

    double time() const { return time_; }  // unscaled seconds, for blinking carets

private:
    SDL_Renderer* renderer_;
    double time_;
};

// Forgets every texture the UI made: call when a renderer that drew the UI is destroyed (before
// or after), so that a new renderer never meets textures of the old one.
void forgetUiTextures();

}  // namespace vs
