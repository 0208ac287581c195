/*
 * Spawns the template at the given position first, then overwrites the new object's local scale
 * and turn with separate whole-number draws.
 */
#include "game/combat/Splatter.h"

#include "engine/core/Engine.h"

namespace vs {

void spawnSplatter(Engine& engine, const TemplateRef& splatter, Vec3 position) {
    if (!splatter.valid()) return;
    float s = static_cast<float>(engine.random().range(6, 9));
    Object* decal = engine.spawn(*splatter.templ, position);
    decal->transform.setLocalScale({s, s, 0});
    decal->transform.setLocalEuler({0, 0, static_cast<float>(engine.random().range(0, 360))});
}

}  // namespace vs
