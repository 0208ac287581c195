/*
 * Draws a sprite tinted by the widget's colour, in the full rectangle or in a centred one that
 * keeps the frame's proportions.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void ImageWidget::describe(Schema<ImageWidget>& s) {
    describeWidget(s);
    s.field("sprite", &ImageWidget::sprite).field("preserveAspect", &ImageWidget::preserveAspect);
}

Rect ImageWidget::pictureRect(const Rect& r) const {
    if (!preserveAspect || !sprite.valid() || sprite.frame->w <= 0 || sprite.frame->h <= 0) return r;
    const float fw = static_cast<float>(sprite.frame->w), fh = static_cast<float>(sprite.frame->h);
    // A 32x16 frame in a 100x100 box takes min(3.125, 6.25), so it becomes 100x50 with 25 pixels
    // free above and below.
    const float k = std::min(r.w / fw, r.h / fh);
    const float w = fw * k, h = fh * k;
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

void ImageWidget::draw(UiPainter& painter, const Rect& rectPx, float) { painter.sprite(pictureRect(rectPx), sprite, color); }

}  // namespace vs
