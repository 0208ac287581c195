/*
 * Ties each render component to the name that scene data uses, which must therefore stay stable
 * for existing scenes.
 */
#include "engine/render/RegisterRender.h"

#include "engine/data/Schema.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace vs {

void registerRenderTypes() {
    Registry& r = Registry::global();
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<Animator>("Animator");
    r.add<Camera>("Camera");
}

}  // namespace vs
