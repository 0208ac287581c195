/*
 * Lays out the widget's string for a box in screen pixels and hands the result to the painter.
 * draw() goes through layout(), which calls layoutText() again only when an input differs from the
 * last call.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"
#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void Text::describe(Schema<Text>& s) {
    describeWidget(s);
    s.field("text", &Text::text).field("fontSize", &Text::fontSize, inRange<0, 1000>).field("align", &Text::align);
    s.field("font", &Text::font).field("shrinkToFit", &Text::shrinkToFit);
}

void Text::onCreate() {
    TextAlign a;
    if (!parseTextAlign(align, a))
        log::warn("Text on '" + object().name + "': align '" + align + "' is not left, center or right; using center");
}

TextStyle Text::style(float pixelsPerUnit) const {
    TextStyle s;
    s.font = fontFile(font.empty() ? kDefaultFont : font);
    s.pixelSize = fontSize * pixelsPerUnit;
    // An unknown alignment falls back to centre here on each call; onCreate() has only warned
    // about it.
    if (!parseTextAlign(align, s.align)) s.align = TextAlign::Center;
    s.shrinkToFit = shrinkToFit;
    return s;
}

const TextLayout& Text::layout(Vec2 boxPx, float pixelsPerUnit) {
    // The key must hold every input of the layout: a new style field left out of it would keep
    // showing the old layout after a change.
    Key key{text, font, align, fontSize, pixelsPerUnit, boxPx, shrinkToFit};
    if (!(key == laidOut_)) {
        layout_ = layoutText(text, style(pixelsPerUnit), boxPx);
        laidOut_ = std::move(key);
    }
    return layout_;
}

void Text::draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) {
    if (text.empty() || color.a <= 0) return;
    const TextLayout& l = layout({rectPx.w, rectPx.h}, pixelsPerUnit);
    painter.text(rectPx, l, style(pixelsPerUnit).font, color);
}

}  // namespace vs
