#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace vs {

namespace {
constexpr size_t kKeptTexts = 96;  // rendered texts kept while unused; changing numbers make many

Uint8 channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

uint32_t rgbaOf(Color c) {
    return (uint32_t{channel(c.r)} << 24) | (uint32_t{channel(c.g)} << 16) | (uint32_t{channel(c.b)} << 8) | channel(c.a);
}

struct RenderedText {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastDrawn = 0;
};

using TextKey = std::tuple<std::string, int, std::string, uint32_t>;  // font, size, text, rgba

// A sprite frame scaled once to the size it is shown at with its tint baked in, or a filled
// rectangle made once: copying a texture unscaled and unmodulated is the software renderer's fast
// path (a 1080x1920 blended copy: under 1 ms), where a fill, a tint or a scale is its slowest.
struct ScaledSprite {
    SDL_Texture* texture = nullptr;
    uint64_t lastDrawn = 0;
};
// sheet (0 for a fill), frame x y w h, shown w h, tint rgba
using ScaledKey = std::tuple<uint64_t, int, int, int, int, int, int, uint32_t>;
constexpr int64_t kMaxScaledPixels = 4096 * 4096;

// Textures belong to one renderer; meeting another renderer starts afresh.
struct TextureCache {
    SDL_Renderer* renderer = nullptr;
    bool accelerated = false;  // a GPU fills a rectangle at no cost: no texture is made for it
    std::unordered_map<uint64_t, SDL_Texture*> sheets;  // by SheetImage::id
    std::map<TextKey, RenderedText> texts;
    std::map<ScaledKey, ScaledSprite> scaled;
    uint64_t frame = 0;

    void use(SDL_Renderer* r) {
        if (r == renderer) return;
        if (renderer) forget();
        renderer = r;
        SDL_RendererInfo info;
        accelerated = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    }
    void forget() {  // the renderer may be gone already: its textures went with it
        sheets.clear();
        texts.clear();
        scaled.clear();
        renderer = nullptr;
    }
    template <class Map>
    void trim(Map& map) {
        if (map.size() <= kKeptTexts) return;
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.lastDrawn != frame) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
    void trim() {
        trim(texts);
        trim(scaled);
    }
};

TextureCache& cache() {
    static TextureCache c;
    return c;
}

SDL_Texture* sheetTexture(SDL_Renderer* renderer, const SheetImage& image) {
    auto& sheets = cache().sheets;
    if (auto it = sheets.find(image.id); it != sheets.end()) return it->second;
    SDL_Texture* texture = image.surface ? SDL_CreateTextureFromSurface(renderer, image.surface) : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);  // pixel art stays crisp
    } else {
        log::error("cannot make a texture of sprite sheet '" + image.name + "' for the UI: " + SDL_GetError());
    }
    sheets[image.id] = texture;  // a failure is remembered, so it is logged once
    return texture;
}

const RenderedText& renderedText(SDL_Renderer* renderer, const std::string& font, int size, const std::string& text,
                                 Color color) {
    const uint32_t rgba = rgbaOf(color);
    TextureCache& c = cache();
    RenderedText& entry = c.texts[TextKey{font, size, text, rgba}];
    if (entry.lastDrawn == 0) {
        if (TTF_Font* f = uiFont(font, size)) {
            SDL_Color fg{channel(color.r), channel(color.g), channel(color.b), 255};
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), fg)) {
                entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
                entry.w = surface->w;
                entry.h = surface->h;
                SDL_FreeSurface(surface);
            }
            if (entry.texture) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(entry.texture, channel(color.a));
            }
        }
    }
    entry.lastDrawn = c.frame;
    return entry;
}

// Multiplies every pixel by the tint, as the renderer's colour and alpha mods would.
void bakeTint(SDL_Surface* s, uint32_t rgba) {
    const Uint8 m[4] = {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
                        static_cast<Uint8>(rgba)};
    if (rgba == 0xffffffffu) return;
    for (int y = 0; y < s->h; ++y) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w * 4; ++x) p[x] = static_cast<Uint8>((p[x] * m[x % 4] + 127) / 255);
    }
}

// A texture of w x h made on first use (by `paint` on an RGBA32 surface) and kept while drawn;
// nullptr when it cannot be made.
template <class Paint>
SDL_Texture* madeTexture(SDL_Renderer* renderer, const ScaledKey& key, int w, int h, Paint&& paint) {
    TextureCache& c = cache();
    ScaledSprite& entry = c.scaled[key];
    if (entry.lastDrawn == 0) {
        if (SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)) {
            if (paint(out)) entry.texture = SDL_CreateTextureFromSurface(renderer, out);
            SDL_FreeSurface(out);
        }
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    entry.lastDrawn = c.frame;
    return entry.texture;
}

// The frame scaled (nearest) to w x h and tinted.
SDL_Texture* scaledSprite(SDL_Renderer* renderer, const SpriteFrame& f, int w, int h, uint32_t tint) {
    SDL_Surface* source = f.image->surface;
    if (!source || source->format->format != SDL_PIXELFORMAT_RGBA32) return nullptr;
    return madeTexture(renderer, ScaledKey{f.image->id, f.x, f.y, f.w, f.h, w, h, tint}, w, h, [&](SDL_Surface* out) {
        SDL_BlendMode mode;
        SDL_GetSurfaceBlendMode(source, &mode);
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);  // a plain copy: nearest, alpha kept
        SDL_Rect src{f.x, f.y, f.w, f.h};
        bool ok = SDL_BlitScaled(source, &src, out, nullptr) == 0;
        SDL_SetSurfaceBlendMode(source, mode);
        if (ok) bakeTint(out, tint);
        return ok;
    });
}

// Whole pixels, as the software renderer draws anyway.
SDL_Rect pixelRect(const Rect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    return {x0, y0, static_cast<int>(std::lround(r.x + r.w)) - x0, static_cast<int>(std::lround(r.y + r.h)) - y0};
}
}  // namespace

void forgetUiTextures() { cache().forget(); }

UiPainter::UiPainter(SDL_Renderer* renderer, double unscaledTime) : renderer_(renderer), time_(unscaledTime) {
    cache().use(renderer);
    ++cache().frame;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

UiPainter::~UiPainter() { cache().trim(); }

void UiPainter::fill(const Rect& r, Color color) {
    if (color.a <= 0 || r.w <= 0 || r.h <= 0) return;
    const SDL_Rect dst = pixelRect(r);
    if (dst.w <= 0 || dst.h <= 0) return;
    const uint32_t rgba = rgbaOf(color);
    SDL_Texture* texture = nullptr;
    if (!cache().accelerated && int64_t{dst.w} * dst.h <= kMaxScaledPixels)
        texture = madeTexture(renderer_, ScaledKey{0, 0, 0, 0, 0, dst.w, dst.h, rgba}, dst.w, dst.h, [&](SDL_Surface* out) {
            return SDL_FillRect(
                       out, nullptr,
                       SDL_MapRGBA(out->format, channel(color.r), channel(color.g), channel(color.b), channel(color.a))) == 0;
        });
    if (texture) {
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_RenderFillRect(renderer_, &dst);
}

void UiPainter::sprite(const Rect& r, const Sprite& s, Color tint) {
    if (!s.valid() || !s.frame->image || tint.a <= 0 || r.w <= 0 || r.h <= 0) return;
    const SpriteFrame& f = *s.frame;
    const SDL_Rect dst = pixelRect(r);
    if (dst.w <= 0 || dst.h <= 0) return;
    if (int64_t{dst.w} * dst.h <= kMaxScaledPixels)
        if (SDL_Texture* made = scaledSprite(renderer_, f, dst.w, dst.h, rgbaOf(tint))) {
            SDL_RenderCopy(renderer_, made, nullptr, &dst);
            return;
        }
    SDL_Texture* texture = sheetTexture(renderer_, *f.image);
    if (!texture) return;
    SDL_Rect src{f.x, f.y, f.w, f.h};
    SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(texture, channel(tint.a));
    SDL_RenderCopy(renderer_, texture, &src, &dst);
}

void UiPainter::box(const Rect& r, const Sprite& s, Color color) {
    if (s.valid())
        sprite(r, s, color);
    else
        fill(r, color);
}

void UiPainter::text(const Rect& boxPx, const TextLayout& layout, const std::string& font, Color color) {
    if (color.a <= 0 || layout.pixelSize <= 0) return;
    for (const TextLine& line : layout.lines) {
        const RenderedText& t = renderedText(renderer_, font, layout.pixelSize, line.text, color);
        if (!t.texture) continue;
        // The rendering may differ from the measure by a pixel: never copy past either.
        const int w = std::min(static_cast<int>(line.src.w), t.w), h = std::min(static_cast<int>(line.src.h), t.h);
        if (w <= 0 || h <= 0) continue;
        SDL_Rect src{static_cast<int>(line.src.x), static_cast<int>(line.src.y), w, h};
        SDL_FRect dst{std::round(boxPx.x + line.dst.x), std::round(boxPx.y + line.dst.y), static_cast<float>(w),
                      static_cast<float>(h)};
        SDL_RenderCopyF(renderer_, t.texture, &src, &dst);
    }
}

}  // namespace vs
