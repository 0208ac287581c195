#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Widget.h"

namespace vs {

// A filled rectangle of `color`, or a sprite stretched over it and tinted by `color`.
class Panel : public Widget {
public:
    static void describe(Schema<Panel>& s);
    Sprite sprite;

    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;
};

}  // namespace vs
