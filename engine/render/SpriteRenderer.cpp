#include "engine/render/SpriteRenderer.h"

#include "engine/data/Schema.h"

namespace vs {

void SpriteRenderer::describe(Schema<SpriteRenderer>& s) {
    s.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace vs
