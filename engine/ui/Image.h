#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Widget.h"

namespace vs {

// A picture: a sprite tinted by `color`, stretched over the rectangle or, with preserveAspect,
// as large as fits inside it, centred. (vs::Image is the pixel-reading image type; scenes call
// this widget "Image".)
class ImageWidget : public Widget {
public:
    static void describe(Schema<ImageWidget>& s);
    Sprite sprite;
    bool preserveAspect = false;

    // Where the sprite's pixels go inside rectPx.
    Rect pictureRect(const Rect& rectPx) const;
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;
};

}  // namespace vs
