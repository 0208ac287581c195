/*
 * Gives the schema the button's fields and its Click operation, and derives the tint of its box
 * from the pointers on it and from interactable.
 */
#include "engine/ui/Button.h"

#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void Button::describe(Schema<Button>& s) {
    describeWidget(s);
    s.field("onClick", &Button::onClick).field("sprite", &Button::sprite).field("interactable", &Button::interactable);
    s.op("Click", &Button::click);
}

void Button::draw(UiPainter& painter, const Rect& rectPx, float) {
    Color c = color;
    // Both dimmings can apply at once: white, pressed and not interactable, becomes 0.8 grey at
    // alpha 0.5.
    if (!pointers().empty()) c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
    if (!interactable) c.a *= 0.5f;
    painter.box(rectPx, sprite, c);
}

}  // namespace vs
