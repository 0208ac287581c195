#pragma once
#include "engine/data/Assets.h"

namespace vs {

class Engine;

// A splatter decal where a hit or a kill happened: scale 6, 7 or 8 and a random whole-degree
// turn. Nothing happens when the template is not set.
void spawnSplatter(Engine& engine, const TemplateRef& splatter, Vec3 position);

}  // namespace vs
