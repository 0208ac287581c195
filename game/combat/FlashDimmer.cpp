#include "game/combat/FlashDimmer.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/render/SpriteRenderer.h"

namespace vs {

void FlashDimmer::onCreate() {
    // Any value but 1 is the default, off (the settings screen warns about a bad one).
    if (engine().settings().getInt("reducedFlashes") != 1) return;
    for (SpriteRenderer* r : object().getInChildren<SpriteRenderer>()) r->color.a *= dimmedAlpha;
}

}  // namespace vs
