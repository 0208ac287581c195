/*
 * Draws a bar as two fills, the background and then the part given by fraction() over it.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Schema.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void Slider::describe(Schema<Slider>& s) {
    describeWidget(s);
    s.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value);
    s.field("fillColor", &Slider::fillColor);
    s.op("SetValue", &Slider::setValue);
}

float Slider::fraction() const {
    const float range = maxValue - minValue;
    // Keeps a zero, reversed or NaN range out of the division. Otherwise, 12.5 between 10 and 20
    // gives 0.25.
    if (!(range > 0)) return value >= maxValue ? 1.0f : 0.0f;
    const float f = (value - minValue) / range;
    // std::clamp passes NaN through, so a NaN value is turned into an empty bar first.
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

void Slider::draw(UiPainter& painter, const Rect& rectPx, float) {
    painter.fill(rectPx, color);
    painter.fill({rectPx.x, rectPx.y, rectPx.w * fraction(), rectPx.h}, fillColor);
}

}  // namespace vs
