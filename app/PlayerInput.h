#pragma once
#include <nlohmann/json.hpp>

namespace vs {

class Engine;

// What a player does to the game in one step, as data, so that the window can record it and a
// replay can do it again the same way:
//   ["key", NAME, DOWN]                  a keyboard key (the arrows hold the on-screen controls)
//   ["uikey", "backspace"|"return"]      editing the focused text field
//   ["text", UTF8]                       typed text
//   ["pointer", "down"|"move"|"up", ID, X, Y, SCREEN_W, SCREEN_H]
//   ["screen", W, H]                     the window's picture changed size
//   ["app", NAME]                        focus-lost, focus-gained, background, foreground, ...
//   ["focus", "move"|"press", DX, DY, W, H]  the menu focus (arrows, d-pad, Enter, A)
//   ["input", LINE]                      a line of an input file (after its frame number)
// Applies one; a malformed action throws LoadError saying what is wrong with it.
void applyPlayerAction(Engine& engine, const nlohmann::json& action);
// The same checks without an engine: a replay is refused before it plays.
void checkPlayerAction(const nlohmann::json& action);
// The window's one door for the player: the action goes on the running recording, then applies.
void playerAction(Engine& engine, nlohmann::json action);

}  // namespace vs
