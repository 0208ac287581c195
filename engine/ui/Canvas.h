#pragma once
#include <set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vs {

template <class T>
class Schema;
class Widget;

// Where a widget lands on the screen: its rectangle in pixels from the top-left, and how many
// screen pixels one reference pixel of it covers (canvas fit × its scale).
struct WidgetPlacement {
    Rect rect{0, 0, 0, 0};
    float pixelsPerUnit = 0;
};

// Lays out its widget subtree at a reference resolution and scales it uniformly to fit the main
// camera's viewport (the whole screen without a camera), centred. Every screen-space question
// about widgets (drawing, hit testing) is answered here.
class Canvas final : public Component {
public:
    static void describe(Schema<Canvas>& s);
    Vec2 referenceSize{1080, 1920};

    void onCreate() override;

    // The nearest canvas at or above this object, or nullptr.
    static Canvas* of(const Object& object);
    // The main camera's viewport on a screen of this size, in whole pixels from the top-left:
    // the rectangle the renderer draws the world into (fitScreenViewport).
    static Rect viewportPixels(Engine& engine, Vec2 screenSizePx);
    // The part of the screen the UI may use: the whole screen when the main camera fills it with
    // scenery (Camera::fillScreen), else its viewport. Anchored widgets keep to its edges.
    static Rect areaPixels(Engine& engine, Vec2 screenSizePx);
    // A widget placed by its canvas fitted into viewportPx, anchored pieces (ScreenAnchor) moved
    // out to the edges of areaPx (the viewport itself when not given); empty when no canvas holds it.
    static WidgetPlacement place(const Widget& widget, const Rect& viewportPx, const Rect* areaPx = nullptr);
    // place() for the main camera's viewport on a screen of this size.
    static Rect screenRect(const Widget& widget, Vec2 screenSizePx);

    // Screen pixels per reference pixel when fitted into viewportPx.
    float fitScale(const Rect& viewportPx) const;
    // Its active widgets in drawing order (parents before children, later siblings on top).
    // A canvas nested inside keeps its own subtree.
    std::vector<Widget*> widgets() const;

    // Pointers that are down right now (kept by UiInput: a held pointer sliding onto a control
    // presses it, a hovering mouse does not).
    std::set<int> pointersDown;
};

}  // namespace vs
