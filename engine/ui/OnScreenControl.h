#pragma once
#include <string>

#include "engine/data/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widget.h"

namespace vs {

// A control held with a finger (a "left" or "right" arrow): pressed while any pointer holds it.
// onPress and onRelease run once per change, however many fingers come and go.
class OnScreenControl final : public Widget {
public:
    static void describe(Schema<OnScreenControl>& s);
    std::string control;  // the name scripts use: "left", "right"
    Event onPress;
    Event onRelease;
    Sprite sprite;
    Color pressedColor{0, 0, 0, 0};  // drawn while held; unset (alpha 0) darkens `color` instead
    bool interactable = true;

    // Nothing while the control is not showing: a scene may press it from another control.
    void press();
    // Lets go whatever holds it: pointers and scripts alike.
    void release();
    bool held() const { return held_; }

    // A pointer came onto it / left it (UiInput).
    void pointerEntered(int pointer);
    void pointerLeft(int pointer);

    bool takesPointer() const override { return interactable; }
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;

private:
    bool held_ = false;
};

}  // namespace vs
