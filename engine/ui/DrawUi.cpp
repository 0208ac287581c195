#include "engine/ui/DrawUi.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/Widget.h"

namespace vs {

void drawUi(Engine& engine, SDL_Renderer* renderer, const SDL_Rect& viewportPx) {
    if (!renderer || viewportPx.w <= 0 || viewportPx.h <= 0) return;
    const Rect viewport{static_cast<float>(viewportPx.x), static_cast<float>(viewportPx.y),
                        static_cast<float>(viewportPx.w), static_cast<float>(viewportPx.h)};
    SDL_RenderSetClipRect(renderer, &viewportPx);
    {
        UiPainter painter(renderer, engine.time().unscaledNow());
        for (Canvas* canvas : engine.findComponents<Canvas>()) {
            if (!canvas->enabled) continue;
            for (Widget* w : canvas->widgets()) {
                if (!w->enabled) continue;
                const WidgetPlacement at = Canvas::place(*w, viewport);
                if (at.rect.w > 0 && at.rect.h > 0) w->draw(painter, at.rect, at.pixelsPerUnit);
            }
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace vs
