/*
 * Exposes four fields to scene data and joins the engine's DrawList on creation, leaving it on
 * destruction; list_ stays null when the engine has no such module, and both ends then skip it.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/render/DrawList.h"

namespace vs {

void SpriteRenderer::describe(Schema<SpriteRenderer>& s) {
    s.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("backdrop", &SpriteRenderer::backdrop);
}

SpriteRenderer::~SpriteRenderer() {
    if (list_) list_->remove(*this);
}

void SpriteRenderer::onCreate() {
    list_ = engine().findModule<DrawList>();
    if (list_) list_->add(*this);
}

}  // namespace vs
