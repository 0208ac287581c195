#pragma once
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace vs {

class DrawList;
template <class T>
class Schema;

// Draws a sprite at its object's transform; a negative scale mirrors it.
class SpriteRenderer : public Component {
public:
    static void describe(Schema<SpriteRenderer>& s);
    Sprite sprite;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;  // higher draws on top; equal orders draw in creation order
    // Scenery (walls, sky): drawn too where a screen is wider or taller than the camera's view,
    // so the picture fills it; everything else shows only inside the view (see Camera::fillScreen).
    bool backdrop = false;

    ~SpriteRenderer() override;
    /// Joins the engine's draw list.
    void onCreate() override;

private:
    friend class DrawList;
    DrawList* list_ = nullptr;
    bool listed_ = false;
    size_t slot_ = 0;  // place in the draw list
};

}  // namespace vs
