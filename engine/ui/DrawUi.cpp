/*
 * Draws the canvases' widgets over the finished world and picks out a full-view panel that the
 * renderer can blend into the world instead. addUiOverlay() connects both to the renderer:
 * worldTint asks uiBackdrop() for a colour, and the overlay then calls drawUi(), passing that
 * panel as the one to skip. Both walk canvases and widgets in the same order and pass over
 * disabled or empty ones, so the panel found is the one that would be drawn first.
 */
#include "engine/ui/DrawUi.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/Widget.h"

namespace vs {

namespace {
Rect toRect(const SDL_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}
}  // namespace

const Widget* uiBackdrop(Engine& engine, const SDL_Rect& viewportPx, Color* color) {
    if (viewportPx.w <= 0 || viewportPx.h <= 0) return nullptr;
    const Rect viewport = toRect(viewportPx);
    for (Canvas* canvas : engine.findComponents<Canvas>()) {
        if (!canvas->enabled) continue;
        for (Widget* w : canvas->widgets()) {
            if (!w->enabled) continue;
            const WidgetPlacement at = Canvas::place(*w, viewport);
            // A widget without area draws nothing, so it is passed over and the next one decides.
            if (at.rect.w <= 0 || at.rect.h <= 0) continue;
            // The first thing drawn decides: anything else first means no backdrop.
            auto* panel = dynamic_cast<Panel*>(w);
            // A panel with a sprite has no single colour to hand over, and one with zero alpha
            // would tint nothing.
            if (!panel || panel->sprite.valid() || !(panel->color.a > 0)) return nullptr;
            const Rect& r = at.rect;
            constexpr float kSlack = 0.5f;  // the painter rounds to whole pixels
            // With the slack, a panel spanning 0.4 to 539.6 still covers a viewport from 0 to 540.
            bool covers = r.x <= viewport.x + kSlack && r.y <= viewport.y + kSlack &&
                          r.x + r.w >= viewport.x + viewport.w - kSlack && r.y + r.h >= viewport.y + viewport.h - kSlack;
            if (!covers) return nullptr;
            if (color) *color = panel->color;
            return w;
        }
    }
    return nullptr;
}

void addUiOverlay(Renderer& renderer, Engine& engine) {
    // Both callbacks hold references, so the engine and the renderer must outlive every call to
    // them.
    renderer.worldTint = [&engine](const SDL_Rect& viewportPx, Color& tint) {
        return uiBackdrop(engine, viewportPx, &tint) != nullptr;
    };
    renderer.overlays.push_back([&engine, &renderer](SDL_Renderer* sdl, const SDL_Rect& viewportPx) {
        // The panel is left out only if the renderer reports that it tinted the world; otherwise
        // it is drawn here like any other widget, so it is neither lost nor blended twice.
        drawUi(engine, sdl, viewportPx, renderer.worldTinted() ? uiBackdrop(engine, viewportPx) : nullptr);
    });
}

void drawUi(Engine& engine, SDL_Renderer* renderer, const SDL_Rect& viewportPx, const Widget* skip) {
    if (!renderer || viewportPx.w <= 0 || viewportPx.h <= 0) return;
    const Rect viewport = toRect(viewportPx);
    int screenW = 0, screenH = 0;
    SDL_GetRendererOutputSize(renderer, &screenW, &screenH);
    const Rect area = Canvas::areaPixels(engine, {static_cast<float>(screenW), static_cast<float>(screenH)});
    const SDL_Rect areaPx{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w), static_cast<int>(area.h)};
    // Clipped to the area and not the viewport, or anchored widgets moved into the bands beside
    // the view would be cut off.
    SDL_RenderSetClipRect(renderer, &areaPx);
    {
        // The inner scope ends the painter's life while the clip rectangle is still set.
        UiPainter painter(renderer, engine.time().unscaledNow());
        for (Canvas* canvas : engine.findComponents<Canvas>()) {
            if (!canvas->enabled) continue;
            for (Widget* w : canvas->widgets()) {
                if (!w->enabled || w == skip) continue;
                const WidgetPlacement at = Canvas::place(*w, viewport, &area);
                if (at.rect.w > 0 && at.rect.h > 0) w->draw(painter, at.rect, at.pixelsPerUnit);
            }
        }
        // A frame round the button the keyboard or a controller would press.
        if (Button* b = UiFocus::focused(engine, engine.screenSize())) {
            const WidgetPlacement at = Canvas::place(*b, viewport, &area);
            const Rect& r = at.rect;
            // Eight reference pixels thick, but at least 3 on screen: 0.5 pixels per unit gives 4,
            // while 0.25 would give 2 and is raised to 3.
            const float t = std::max(3.0f, 8 * at.pixelsPerUnit);
            const Color gold{1.0f, 0.83f, 0.42f, 1.0f};
            // The top and bottom strips reach out by t on both sides to fill the corners; the side
            // strips span only the button's height.
            painter.fill({r.x - t, r.y - t, r.w + 2 * t, t}, gold);
            painter.fill({r.x - t, r.y + r.h, r.w + 2 * t, t}, gold);
            painter.fill({r.x - t, r.y, t, r.h}, gold);
            painter.fill({r.x + r.w, r.y, t, r.h}, gold);
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace vs
