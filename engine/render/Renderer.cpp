#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/ScreenViewport.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace vs {

namespace {
// Clamping comes first because a value above 1 would wrap in a byte. 0.5 gives 127.5, which rounds
// to 128.
Uint8 channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so evenly spaced edges stay evenly
// spaced across it.
float snap(double v) { return static_cast<float>(std::floor(v + 0.5)); }
}  // namespace

Renderer::Renderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const Uint32 target = SDL_RENDERER_TARGETTEXTURE;
    // Falls back from accelerated to software, and then to software without vsync. Every attempt
    // asks for target textures, because drawWorld renders into one.
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | target);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC | target);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | target);
    if (!renderer_) throw std::runtime_error(std::string("cannot create a renderer for the window: ") + SDL_GetError());
}

Renderer::Renderer(int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (width <= 0 || height <= 0)
        throw std::runtime_error("offscreen renderer size must be positive, got " + std::to_string(width) + "x" +
                                 std::to_string(height));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // The message is copied before the cleanup, which could change SDL's last error. The
        // surface is freed here because a constructor that throws gets no destructor call.
        std::string why = SDL_GetError();
        if (surface_) SDL_FreeSurface(surface_);
        throw std::runtime_error("cannot create an offscreen renderer: " + why);
    }
}

Renderer::~Renderer() {
    // Textures go before the renderer, which would destroy them itself and leave these pointers
    // dangling. The surface goes last, since the software renderer draws into it.
    for (auto& [id, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
    if (target_) SDL_DestroyTexture(target_);
    if (tint_) SDL_DestroyTexture(tint_);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

Vec2 Renderer::screenSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Renderer::draw(Engine& engine) {
    engine.preCull();
    worldTinted_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);

    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    Camera* camera = Camera::main(engine);
    const ScreenViewport fit = fitScreenViewport(camera, width, height);
    const SDL_Rect viewport{fit.x, fit.y, fit.w, fit.h};
    if (camera && !fit.empty() && camera->fillScreen && camera->orthographicSize > 0) {
        drawWorld(engine, *camera, fit);  // the scenery covers the whole screen
    } else if (camera && !fit.empty()) {
        // The world covers its viewport: only the letterbox bands around it are cleared (a
        // whole-screen clear costs as much as the world's scaled copy in software).
        const SDL_Rect bands[4] = {{0, 0, width, viewport.y},
                                   {0, viewport.y + viewport.h, width, height - viewport.y - viewport.h},
                                   {0, viewport.y, viewport.x, viewport.h},
                                   {viewport.x + viewport.w, viewport.y, width - viewport.x - viewport.w, viewport.h}};
        for (const SDL_Rect& band : bands)
            if (band.w > 0 && band.h > 0) SDL_RenderFillRect(renderer_, &band);
        drawWorld(engine, *camera, fit);
    } else {
        SDL_RenderClear(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // overlays draw translucent panels
    for (auto& overlay : overlays) {
        try {
            overlay(renderer_, viewport);
        } catch (const std::exception& e) {
            log::error(std::string("overlay drawing failed: ") + e.what());
        }
    }
}

SDL_Texture* Renderer::tintTexture(int width, int height, uint32_t rgba) {
    // One texture is kept, so a tint that changes every frame rebuilds it every frame.
    if (tint_ && tintW_ == width && tintH_ == height && tintRgba_ == rgba) return tint_;
    if (tint_) SDL_DestroyTexture(tint_);
    tint_ = nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Red sits in the top byte: 0xff000080 is red 255 with alpha 128.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff));
    tint_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (tint_) SDL_SetTextureBlendMode(tint_, SDL_BLENDMODE_BLEND);
    tintW_ = width;
    tintH_ = height;
    tintRgba_ = rgba;
    return tint_;
}

bool Renderer::ensureTarget(int width, int height) {
    // The texture is rebuilt only when the view's size in world pixels changes, not when the
    // camera moves.
    if (target_ && width == targetWidth_ && height == targetHeight_) return true;
    if (target_) SDL_DestroyTexture(target_);
    // The screen's own format lets the software renderer stretch the target without converting.
    Uint32 format = surface_ ? surface_->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0) format = info.texture_formats[0];
    }
    target_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target_) {
        log::error("cannot create the " + std::to_string(width) + "x" + std::to_string(height) +
                   " world texture: " + SDL_GetError());
        targetWidth_ = targetHeight_ = 0;
        return false;
    }
    // The world is drawn over an opaque background, so the final copy can replace what is below
    // it. Nearest scaling keeps the pixel edges hard.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    targetWidth_ = width;
    targetHeight_ = height;
    return true;
}

SDL_Texture* Renderer::textureFor(const SheetImage& image) {
    // A remembered failure is found here as null, and the caller then skips the sprite.
    if (auto it = textures_.find(image.id); it != textures_.end()) return it->second;
    SDL_Texture* texture = image.surface ? SDL_CreateTextureFromSurface(renderer_, image.surface) : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    } else {
        log::error("cannot make a texture of sprite sheet '" + image.name + "': " + SDL_GetError());
    }
    textures_[image.id] = texture;  // a failure is remembered, so it is logged once
    return texture;
}

void Renderer::drawWorld(Engine& engine, const Camera& camera, const ScreenViewport& fit) {
    const SDL_Rect viewport{fit.x, fit.y, fit.w, fit.h};
    const Color& bg = camera.background;
    const float alpha = engine.time().stepAlpha();
    const double ppu = kPixelsPerUnit;

    // The view in world pixels; the target is one pixel larger each way so that the fractional
    // part of the camera position can be applied in the final scaled copy. Filling the screen,
    // it grows by the world pixels the bands around the viewport cover (pad*).
    const int viewW = fit.viewW, viewH = fit.viewH;
    int screenW = 0, screenH = 0;
    SDL_GetRendererOutputSize(renderer_, &screenW, &screenH);
    const double pxX = static_cast<double>(viewport.w) / viewW, pxY = static_cast<double>(viewport.h) / viewH;
    int padL = 0, padR = 0, padT = 0, padB = 0;
    if (camera.fillScreen) {
        auto pad = [](int screenPixels, double perWorldPixel) {
            return screenPixels > 0 ? static_cast<int>(std::ceil(screenPixels / perWorldPixel)) : 0;
        };
        padL = pad(viewport.x, pxX);
        padR = pad(screenW - viewport.x - viewport.w, pxX);
        padT = pad(viewport.y, pxY);
        padB = pad(screenH - viewport.y - viewport.h, pxY);
    }
    int targetW = viewW + 1 + padL + padR, targetH = viewH + 1 + padT + padB;
    // Moving bodies are drawn between their last two steps; without physics, where they are.
    const Physics* physics = engine.findModule<Physics>();
    auto drawMatrix = [&](const Object& o) { return physics ? physics->drawMatrix(o, alpha) : o.transform.worldMatrix(); };
    Affine2 cameraMatrix = drawMatrix(camera.object());
    double left = cameraMatrix.tx * ppu - viewW / 2.0;
    double bottom = cameraMatrix.ty * ppu - viewH / 2.0;
    double originX = std::floor(left), originY = std::floor(bottom);  // world pixel at the view's bottom-left
    double fracX = left - originX, fracY = bottom - originY;
    originX -= padL;  // and at the target's
    originY -= padB;
    double targetTop = originY + targetH;

    if (camera.orthographicSize <= 0 || !ensureTarget(targetW, targetH)) {
        SDL_SetRenderDrawColor(renderer_, channel(bg.r), channel(bg.g), channel(bg.b), 255);
        SDL_RenderFillRect(renderer_, &viewport);
        return;
    }

    static const std::vector<SpriteRenderer*> kNone;
    DrawList* list = engine.findModule<DrawList>();
    const std::vector<SpriteRenderer*>& sprites = list ? list->sorted() : kNone;

    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    SDL_RenderClear(renderer_);

    // The view's part of the target (its edge pixels partly outside it): the bands around it are
    // darkened, and what plays is drawn only on the pixels wholly inside it, so nothing of it
    // shows past the viewport's edge.
    const SDL_Rect view{padL, padT, viewW + 1, viewH + 1};
    const int insideX = padL + (fracX > 0 ? 1 : 0), insideY = padT + 1;
    const SDL_Rect inside{insideX, insideY, padL + viewW - insideX, padT + viewH + (fracY > 0 ? 0 : 1) - insideY};
    const bool banded = padL + padR + padT + padB > 0;
    if (banded && camera.bandSprite.valid()) drawBandSprite(camera.bandSprite, view, targetW, targetH, originX, targetTop);
    bool clipped = false;

    for (SpriteRenderer* r : sprites) {
        if (!r->enabled || !r->sprite.valid() || !(r->color.a > 0) || !r->object().active()) continue;
        if (banded && r->backdrop == clipped) {
            clipped = !r->backdrop;
            SDL_RenderSetClipRect(renderer_, clipped ? &inside : nullptr);
        }
        const SpriteFrame& frame = *r->sprite.frame;
        SDL_Texture* texture = textureFor(*frame.image);
        if (!texture) continue;
        Affine2 m = drawMatrix(r->object());
        // m = rotation · scale · (mirror in x when the determinant is negative).
        float det = m.a * m.d - m.b * m.c;
        bool mirrored = det < 0;
        float ax = mirrored ? -m.a : m.a, bx = mirrored ? -m.b : m.b;
        float scaleX = std::sqrt(ax * ax + bx * bx);
        if (scaleX == 0 || det == 0) continue;
        float scaleY = std::fabs(det) / scaleX;
        double angle = -std::atan2(bx, ax) / kDegToRad;  // SDL turns clockwise on a y-down screen
        float k = static_cast<float>(ppu) / frame.pixelsPerUnit;
        float w = frame.w * k * scaleX, h = frame.h * k * scaleY;
        float pivotLeft = (mirrored ? 1 - frame.pivot.x : frame.pivot.x) * w;
        float pivotTop = (1 - frame.pivot.y) * h;
        double px = m.tx * ppu - originX, py = targetTop - m.ty * ppu;

        float reach = std::hypot(std::max(std::fabs(pivotLeft), std::fabs(w - pivotLeft)),
                                 std::max(std::fabs(pivotTop), std::fabs(h - pivotTop)));
        if (px + reach < 0 || py + reach < 0 || px - reach > targetW || py - reach > targetH) continue;

        // Whole target pixels: sprites sit on the world's pixel grid.
        SDL_FRect dst{snap(px - pivotLeft), snap(py - pivotTop), snap(w), snap(h)};
        SDL_Rect src{frame.x, frame.y, frame.w, frame.h};
        SDL_SetTextureColorMod(texture, channel(r->color.r), channel(r->color.g), channel(r->color.b));
        SDL_SetTextureAlphaMod(texture, channel(r->color.a));
        if (!mirrored && std::fabs(angle) < 1e-3) {
            SDL_RenderCopyF(renderer_, texture, &src, &dst);
        } else {
            SDL_FPoint centre{static_cast<float>(px) - dst.x, static_cast<float>(py) - dst.y};
            SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, &centre, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }

    if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
    if (banded && camera.bandShade > 0) shadeBands(view, targetW, targetH, camera.bandShade);

    Color tint;
    if (worldTint && worldTint(viewport, tint) && tint.a > 0) {
        // A texture of the tint copied unscaled: the software renderer's fast blend, where a
        // blended fill is its slowest.
        const uint32_t rgba = (uint32_t{channel(tint.r)} << 24) | (uint32_t{channel(tint.g)} << 16) |
                              (uint32_t{channel(tint.b)} << 8) | channel(tint.a);
        if (SDL_Texture* t = tintTexture(targetW, targetH, rgba)) {
            SDL_RenderCopy(renderer_, t, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a));
            SDL_RenderFillRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        }
        worldTinted_ = true;
    }

    SDL_SetRenderTarget(renderer_, nullptr);
    float scaleX = static_cast<float>(viewport.w) / static_cast<float>(viewW);
    float scaleY = static_cast<float>(viewport.h) / static_cast<float>(viewH);
    // Edges rounded to whole pixels: renderers that truncate float rects would otherwise leave a
    // gap at the viewport's edge. Rounding keeps the viewport covered: it starts at or before the
    // viewport and ends at or past it. At a whole scale only the start is rounded, so every world
    // pixel stays the same square.
    double x0 = viewport.x - (fracX + padL) * scaleX, y0 = viewport.y - (1 - fracY + padT) * scaleY;
    float left0 = snap(x0), top0 = snap(y0);
    float right0 = snap(x0 + targetW * scaleX), bottom0 = snap(y0 + targetH * scaleY);
    if (fit.wholeScale > 0) {
        right0 = left0 + static_cast<float>(targetW * fit.wholeScale);
        bottom0 = top0 + static_cast<float>(targetH * fit.wholeScale);
    }
    SDL_FRect dst{left0, top0, right0 - left0, bottom0 - top0};
    const SDL_Rect screen{0, 0, screenW, screenH};
    SDL_RenderSetClipRect(renderer_, camera.fillScreen ? &screen : &viewport);
    SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::drawBandSprite(const Sprite& sprite, const SDL_Rect& view, int targetW, int targetH, double originX,
                              double targetTop) {
    const SpriteFrame& frame = *sprite.frame;
    SDL_Texture* texture = textureFor(*frame.image);
    const double k = kPixelsPerUnit / frame.pixelsPerUnit;
    const int w = static_cast<int>(std::lround(frame.w * k)), h = static_cast<int>(std::lround(frame.h * k));
    if (!texture || w <= 0 || h <= 0) return;
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    // On the world's grid, so the masonry scrolls with the tower: tile (i, j) covers world pixels
    // from (i*w, j*h); target x = worldX - originX, target y = targetTop - worldY.
    const auto firstTile = [](double worldPixel, int side) { return static_cast<long>(std::floor(worldPixel / side)); };
    const SDL_Rect src{frame.x, frame.y, frame.w, frame.h};
    const SDL_Rect sides[2] = {{0, 0, view.x, targetH}, {view.x + view.w, 0, targetW - view.x - view.w, targetH}};
    for (const SDL_Rect& side : sides) {
        if (side.w <= 0) continue;
        SDL_RenderSetClipRect(renderer_, &side);
        // Columns from the side's left edge rightwards; rows from the target's bottom (world
        // y targetTop - targetH) up to its top (world y targetTop).
        for (long i = firstTile(originX + side.x, w); i * w - originX < side.x + side.w; ++i)
            for (long j = firstTile(targetTop - targetH, h); j * h < targetTop; ++j) {
                const SDL_Rect dst{static_cast<int>(i * w - originX), static_cast<int>(targetTop - (j + 1) * h), w, h};
                SDL_RenderCopy(renderer_, texture, &src, &dst);
            }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::shadeBands(const SDL_Rect& view, int targetW, int targetH, float shade) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, channel(shade));
    const SDL_Rect bands[4] = {{0, 0, targetW, view.y},
                               {0, view.y + view.h, targetW, targetH - view.y - view.h},
                               {0, view.y, view.x, view.h},
                               {view.x + view.w, view.y, targetW - view.x - view.w, view.h}};
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_RenderFillRect(renderer_, &band);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}

void Renderer::present() { SDL_RenderPresent(renderer_); }

SDL_Surface* Renderer::offscreenSurface() {
    if (!surface_) return nullptr;
    // SDL batches draw calls, so the surface may lack the latest ones until they are flushed. The
    // surface still belongs to this object and must not be freed by the caller.
    SDL_RenderFlush(renderer_);
    return surface_;
}

bool Renderer::savePng(const std::string& path, std::string* problem) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok && problem)
        *problem = std::string("cannot be written (") + SDL_GetError() + ")";
    else if (!ok)
        log::error("cannot save screenshot '" + path + "': " + SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

bool Renderer::vsync() const {
    SDL_RendererInfo info;
    // Asks the renderer that was actually created, since the constructor may have fallen back to
    // one without vsync.
    return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

}  // namespace vs
