#pragma once

namespace vs {

class Engine;
class Object;

// The replay window's badge ("replay" and an X that leaves), on the scene's canvas where its
// template puts it: a corner that no screen of the game uses. Null (with a warning) without one.
Object* addReplayBadge(Engine& engine);

// The replay has ended: the game's buttons go from the picture (its RETRY and SHARE belong to
// the recorded run, and no press reaches them), and the badge says the replay is over. Call it
// after the last recorded frame: it changes what that run's frames would do.
void showReplayOver(Engine& engine);

}  // namespace vs
