#pragma once

namespace vs {
class Engine;

// The game the page's scripts (and its browser tests) may look at; null before it starts.
void setPageEngine(Engine* engine);

}  // namespace vs
