#pragma once
#include "engine/ui/Widget.h"

namespace vs {

// A bar filled from the left by how far value lies from minValue to maxValue: the rectangle
// in `color`, the filled part in fillColor.
class Slider : public Widget {
public:
    static void describe(Schema<Slider>& s);
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    Color fillColor{0.2f, 0.8f, 0.3f, 1};

    void setValue(float v) { value = v; }
    // How full the bar is, 0..1 (an empty or reversed range is full once value reaches maxValue).
    float fraction() const;
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;
};

}  // namespace vs
