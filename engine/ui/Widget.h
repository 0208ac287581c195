#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vs {

template <class T>
class Schema;
class UiPainter;

// A rectangle on a Canvas. Its object's Transform places it: localPosition in the canvas's
// reference pixels from the parent widget's centre (y up), localScale multiplying its size and
// its children's offsets. It shows, and takes pointers, only while its object is active.
class Widget : public Component {
public:
    Vec2 size{100, 100};      // reference pixels
    Color color{1, 1, 1, 1};  // fill or tint
    // "top", "bottom", "left" or "right": on a screen larger than the camera's view (a tall phone,
    // a wide window) it and its children keep to that edge of the screen instead of the view's,
    // so a HUD sits at the top and the controls at the bottom; "" keeps it on the view.
    std::string anchor;

    // Where it lies on a screen of this size: pixels from the top-left, as SDL counts them.
    // Empty ({0, 0, 0, 0}) when no canvas holds it.
    Rect screenRect(Vec2 screenSizePx) const;

    // Whether a pointer that lands on it stops here (buttons, controls, text fields).
    virtual bool takesPointer() const { return false; }
    // rectPx is the placed rectangle; pixelsPerUnit turns reference pixels into screen pixels.
    virtual void draw(UiPainter& /*painter*/, const Rect& /*rectPx*/, float /*pixelsPerUnit*/) {}

    // The file of a font named under assets/ ("fonts/DejaVuSans-Bold.ttf"): in this widget's
    // engine's assets folder, so two engines with different assets each find their own.
    std::string fontFile(const std::string& name) const;

    // Pointers (mouse 0, each finger its own id) that went down on it and are still held.
    const std::vector<int>& pointers() const { return pointers_; }
    bool heldBy(int pointer) const;
    void addPointer(int pointer);
    bool removePointer(int pointer);  // whether it was held by that pointer
    void clearPointers() { pointers_.clear(); }

private:
    std::vector<int> pointers_;
};

// The fields every widget shares, for the describe() of each widget type.
template <class T>
void describeWidget(Schema<T>& s) {
    s.template field<Vec2>("size", &T::size);
    s.template field<Color>("color", &T::color);
    s.template field<std::string>("anchor", &T::anchor);
}

}  // namespace vs
