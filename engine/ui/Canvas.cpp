/*
 * Turns a canvas's layout in reference pixels into rectangles on the screen. of() finds the canvas
 * that governs a widget, viewportPixels() and areaPixels() give the camera's view and the part of
 * the screen the UI may use, and place() combines them: it takes the scale from fitScale(),
 * composes the transforms between canvas and widget, and converts to pixels with y pointing down.
 * screenRect() runs that chain from a screen size alone. Nothing is cached, so each call reads the
 * transforms as they are now.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenViewport.h"
#include "engine/ui/ScreenAnchor.h"
#include "engine/ui/Widget.h"

namespace vs {

namespace {
// The canvas's scale divides by it: a tiny one would draw every text at an enormous size.
std::string referenceSizeProblem(const Vec2& v) {
    // Written as what must hold, so a NaN side fails the comparisons and is refused too; an empty
    // string means no problem.
    if (v.x >= 1 && v.y >= 1 && v.x <= 100000 && v.y <= 100000) return {};
    return "each side must be from 1 to 100000 pixels";
}
}  // namespace

void Canvas::describe(Schema<Canvas>& s) { s.field("referenceSize", &Canvas::referenceSize, referenceSizeProblem); }

void Canvas::onCreate() {
    // Only a warning: the canvas keeps its bad size, and fitScale() answers 1 for it by the same
    // test.
    if (!(referenceSize.x > 0 && referenceSize.y > 0))
        log::warn("Canvas on '" + object().name + "': referenceSize must be positive, got [" + std::to_string(referenceSize.x) +
                  ", " + std::to_string(referenceSize.y) + "]; drawing at 1:1");
}

Canvas* Canvas::of(const Object& object) {
    for (const Object* o = &object; o; o = o->transform.parent())
        if (Canvas* c = o->get<Canvas>()) return c;
    return nullptr;
}

Rect Canvas::viewportPixels(Engine& engine, Vec2 screenSizePx) {
    const ScreenViewport fit = fitScreenViewport(Camera::main(engine), static_cast<int>(std::lround(screenSizePx.x)),
                                                 static_cast<int>(std::lround(screenSizePx.y)));
    return {static_cast<float>(fit.x), static_cast<float>(fit.y), static_cast<float>(fit.w), static_cast<float>(fit.h)};
}

Rect Canvas::areaPixels(Engine& engine, Vec2 screenSizePx) {
    const Camera* camera = Camera::main(engine);
    if (camera && camera->fillScreen) return {0, 0, std::round(screenSizePx.x), std::round(screenSizePx.y)};
    return viewportPixels(engine, screenSizePx);
}

float Canvas::fitScale(const Rect& viewportPx) const {
    if (!(referenceSize.x > 0 && referenceSize.y > 0)) return 1;
    // The tighter side decides, so the whole reference area stays visible: 1080x1920 in a 540x1200
    // viewport gives min(0.5, 0.625) = 0.5.
    return std::min(viewportPx.w / referenceSize.x, viewportPx.h / referenceSize.y);
}

WidgetPlacement Canvas::place(const Widget& widget, const Rect& viewportPx, const Rect* areaPx) {
    Canvas* canvas = of(widget.object());
    if (!canvas) return {};
    // Offsets and scales compose from the canvas down; the canvas's own transform is its
    // place in the world and plays no part on the screen.
    std::vector<const Object*> chain;
    // Collected from the widget upward and read in reverse below; of() found the canvas on this
    // same parent path, so the loop ends there.
    for (const Object* o = &widget.object(); o != &canvas->object(); o = o->transform.parent()) chain.push_back(o);
    const float k = canvas->fitScale(viewportPx);
    Vec2 offset{0, 0}, scale{1, 1};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Vec3 p = (*it)->transform.localPosition(), s = (*it)->transform.localScale();
        // The offset must grow before the scale does, because an object's position is measured in
        // its parent's scale: a child at x 10 under a parent at x 100 with scale 2 lands at 120.
        offset += Vec2{p.x * scale.x, p.y * scale.y};
        scale = {scale.x * s.x, scale.y * s.y};
        // An anchored piece moves by the band between the view's edge and the area's.
        const ScreenAnchor* anchor = (*it)->get<ScreenAnchor>();
        // The band is divided by k because the offset is in reference pixels and is multiplied by
        // k again below. With k 0.5 and a view starting 200 pixels under the area's top, "top"
        // adds 400 units, which is 200 pixels up.
        if (areaPx && anchor && k > 0) {
            const Rect& a = *areaPx;
            const std::string& edge = anchor->edge;
            if (edge == "top")
                offset.y += (viewportPx.y - a.y) / k;
            else if (edge == "bottom")
                offset.y -= (a.y + a.h - viewportPx.y - viewportPx.h) / k;
            else if (edge == "left")
                offset.x -= (viewportPx.x - a.x) / k;
            else if (edge == "right")
                offset.x += (a.x + a.w - viewportPx.x - viewportPx.w) / k;
        }
    }
    const float cx = viewportPx.x + viewportPx.w / 2 + offset.x * k;
    const float cy = viewportPx.y + viewportPx.h / 2 - offset.y * k;  // y up on the canvas, down on screen
    // Mirrored objects have a negative scale; fabs keeps the rectangle's size positive for drawing
    // and hit testing.
    const float w = std::fabs(widget.size.x * scale.x) * k, h = std::fabs(widget.size.y * scale.y) * k;
    return {{cx - w / 2, cy - h / 2, w, h}, k * std::fabs(scale.y)};
}

Rect Canvas::screenRect(const Widget& widget, Vec2 screenSizePx) {
    const Rect area = areaPixels(widget.engine(), screenSizePx);
    return place(widget, viewportPixels(widget.engine(), screenSizePx), &area).rect;
}

std::vector<Widget*> Canvas::widgets() const {
    std::vector<Widget*> out;
    struct Walk {
        static void run(const Object& o, const Canvas& self, std::vector<Widget*>& out) {
            if (!o.activeSelf()) return;
            if (&o != &self.object() && o.get<Canvas>()) return;
            // Disabled widgets are listed as well, so callers test enabled themselves.
            for (Widget* w : o.getAll<Widget>()) out.push_back(w);
            for (Object* child : o.transform.children()) run(*child, self, out);
        }
    };
    if (object().active()) Walk::run(object(), *this, out);
    return out;
}

}  // namespace vs
