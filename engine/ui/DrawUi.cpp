#include "engine/ui/DrawUi.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFocus.h"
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
        // A frame round the button the keyboard or a controller would press.
        if (Button* b = UiFocus::focused(engine, engine.screenSize())) {
            const WidgetPlacement at = Canvas::place(*b, viewport);
            const Rect& r = at.rect;
            const float t = std::max(3.0f, 8 * at.pixelsPerUnit);
            const Color gold{1.0f, 0.83f, 0.42f, 1.0f};
            painter.fill({r.x - t, r.y - t, r.w + 2 * t, t}, gold);
            painter.fill({r.x - t, r.y + r.h, r.w + 2 * t, t}, gold);
            painter.fill({r.x - t, r.y, t, r.h}, gold);
            painter.fill({r.x + r.w, r.y, t, r.h}, gold);
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace vs
