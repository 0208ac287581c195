#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ScreenViewport.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Rect;

namespace vs {

class Camera;
class Engine;
struct SheetImage;
struct Sprite;

// Draws the main camera's view the pixel-art way: every sprite at 1:1 into a small target of
// 16 pixels per world unit, then that target scaled once into the camera's viewport (by a whole
// number where the camera asks for it and the screen allows it; see fitScreenViewport).
class Renderer {
public:
    static constexpr int kPixelsPerUnit = kWorldPixelsPerUnit;

    // On a window: accelerated if available, else software; vsync.
    explicit Renderer(SDL_Window* window);
    // Offscreen, on a plain RGBA surface: needs no window and no video driver.
    Renderer(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame: black screen, the world in the main camera's viewport, then the overlays.
    void draw(Engine& engine);
    void present();
    // Writes what is on screen (call before present on a window). On failure: says why in
    // `problem` when given, else logs one error line.
    bool savePng(const std::string& path, std::string* problem = nullptr);
    Vec2 screenSize() const;
    // Whether present() waits for the screen's refresh (else the window loop caps the frames).
    bool vsync() const;
    SDL_Renderer* sdl() { return renderer_; }
    // The offscreen picture with every queued drawing done (nullptr on a window).
    SDL_Surface* offscreenSurface();

    // Drawn after the world at screen resolution, with the camera's viewport in pixels.
    std::vector<std::function<void(SDL_Renderer*, const SDL_Rect& viewportPx)>> overlays;
    // A translucent colour over the whole viewport (a menu's dim), asked for each frame: laid over
    // the low-resolution world before it is scaled, where it costs a twentieth of the blending.
    std::function<bool(const SDL_Rect& viewportPx, Color& tint)> worldTint;
    // Whether this frame's world carries the tint (the overlay then leaves it out).
    bool worldTinted() const { return worldTinted_; }

private:
    void drawWorld(Engine& engine, const Camera& camera, const ScreenViewport& fit);
    SDL_Texture* textureFor(const SheetImage& image);
    // The bandSprite tiled beside the view's columns; the bands darkened (fillScreen).
    void drawBandSprite(const Sprite& sprite, const SDL_Rect& view, int targetW, int targetH, double originX, double targetTop);
    void shadeBands(const SDL_Rect& view, int targetW, int targetH, float shade);
    bool ensureTarget(int width, int height);
    SDL_Texture* tintTexture(int width, int height, uint32_t rgba);  // made when any of them changes

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    SDL_Texture* target_ = nullptr;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool worldTinted_ = false;
    SDL_Texture* tint_ = nullptr;
    int tintW_ = 0, tintH_ = 0;
    uint32_t tintRgba_ = 0;
    std::unordered_map<uint64_t, SDL_Texture*> textures_;  // by SheetImage::id
};

}  // namespace vs
