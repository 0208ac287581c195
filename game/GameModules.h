#pragma once

namespace vs {

class Engine;

// Adds the game's own modules to an engine that plays the game: the tower choice (daily climbs,
// raced towers), the ghost track's recorder and the ghosts raced.
void addGameModules(Engine& engine);

}  // namespace vs
