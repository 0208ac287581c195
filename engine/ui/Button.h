#pragma once
#include "engine/data/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widget.h"

namespace vs {

// Runs onClick when a pointer that went down on it comes up on it. Drawn like a Panel,
// darker while pressed and faded while not interactable.
class Button final : public Widget {
public:
    static void describe(Schema<Button>& s);
    Event onClick;
    Sprite sprite;
    bool interactable = true;

    void click() { onClick.invoke(); }

    bool takesPointer() const override { return interactable; }
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;
};

}  // namespace vs
