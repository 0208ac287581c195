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

struct RenderedText {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastDrawn = 0;
};

using TextKey = std::tuple<std::string, int, std::string, uint32_t>;  // font, size, text, rgba

// Textures belong to one renderer; meeting another renderer starts afresh.
struct TextureCache {
    SDL_Renderer* renderer = nullptr;
    std::unordered_map<uint64_t, SDL_Texture*> sheets;  // by SheetImage::id
    std::map<TextKey, RenderedText> texts;
    uint64_t frame = 0;

    void use(SDL_Renderer* r) {
        if (r == renderer) return;
        if (renderer) forget();
        renderer = r;
    }
    void forget() {  // the renderer may be gone already: its textures went with it
        sheets.clear();
        texts.clear();
        renderer = nullptr;
    }
    void trim() {
        if (texts.size() <= kKeptTexts) return;
        for (auto it = texts.begin(); it != texts.end();) {
            if (it->second.lastDrawn != frame) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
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
    const uint32_t rgba = (uint32_t{channel(color.r)} << 24) | (uint32_t{channel(color.g)} << 16) |
                          (uint32_t{channel(color.b)} << 8) | channel(color.a);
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

SDL_FRect toSdl(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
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
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_FRect rect = toSdl(r);
    SDL_RenderFillRectF(renderer_, &rect);
}

void UiPainter::sprite(const Rect& r, const Sprite& s, Color tint) {
    if (!s.valid() || !s.frame->image || tint.a <= 0 || r.w <= 0 || r.h <= 0) return;
    SDL_Texture* texture = sheetTexture(renderer_, *s.frame->image);
    if (!texture) return;
    const SpriteFrame& f = *s.frame;
    SDL_Rect src{f.x, f.y, f.w, f.h};
    SDL_FRect dst = toSdl(r);
    SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(texture, channel(tint.a));
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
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
