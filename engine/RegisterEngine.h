#pragma once

namespace vs {
// Registers every component type the engine itself offers to scenes, once.
void registerEngineTypes();
}  // namespace vs
