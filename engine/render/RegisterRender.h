#pragma once

namespace vs {

// Adds SpriteRenderer, Animator and Camera to the registry so scenes can name them.
void registerRenderTypes();

}  // namespace vs
