/*
 * Hands rectangle, sprite and colour to the painter's box call unchanged, with no state of its
 * own.
 */
#include "engine/ui/Panel.h"

#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void Panel::describe(Schema<Panel>& s) {
    describeWidget(s);
    s.field("sprite", &Panel::sprite);
}

void Panel::draw(UiPainter& painter, const Rect& rectPx, float) { painter.box(rectPx, sprite, color); }

}  // namespace vs
