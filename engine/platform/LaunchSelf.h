#pragma once
#include <string>
#include <vector>

namespace vs {

class Engine;

// Starts this program again with these arguments, beside the running one (a window of its own).
// The arguments go straight to the new program, never through a shell. A headless run only logs.
// The new program learns where this one's window is from the environment variable below
// ("X,Y,W,H"), so that a window of its own can open beside it.
bool launchSelf(Engine& engine, const std::vector<std::string>& arguments);
inline constexpr const char* kOpenerWindowVariable = "VAULTSPIRE_OPENER_WINDOW";
// The same for the viewer's own choice, outside any game (a replay window's button): no engine
// is asked, so a replay's own inputs can never reach it.
bool spawnSelf(const std::vector<std::string>& arguments);
// Whether this build can start a second copy of itself at all (a browser page cannot).
bool canLaunchSelf();

}  // namespace vs
