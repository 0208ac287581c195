#pragma once

namespace vs {
// Registers every game component type by the name scenes use, once.
void registerGameTypes();
}  // namespace vs
