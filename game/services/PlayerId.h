#pragma once
#include <string>

namespace vs {

class Settings;

// This install's player id: made once (setting "playerId") from the system's random source, not
// the game's, so that making it never changes a run.
std::string playerId(Settings& settings);
// True when this program made the id, that is, this is the install's first launch.
bool firstLaunch(Settings& settings);

}  // namespace vs
