#pragma once
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace vs {

template <class T>
class Schema;

// Draws a sprite at its object's transform; a negative scale mirrors it.
class SpriteRenderer : public Component {
public:
    static void describe(Schema<SpriteRenderer>& s);
    Sprite sprite;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;  // higher draws on top; equal orders draw in creation order
};

}  // namespace vs
