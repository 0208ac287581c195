#pragma once

namespace vs {

class Engine;
class Object;

// The replay window's badge ("replay" and an X that leaves), on the scene's canvas where its
// template puts it: a corner that no screen of the game uses. Null (with a warning) without one.
Object* addReplayBadge(Engine& engine);

}  // namespace vs
