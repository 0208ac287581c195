#pragma once
#include <string>

namespace vs {

class Settings;

// This install's player id: made once (setting "playerId") from the system's random source, not
// the game's, so that making it never changes a run.
std::string playerId(Settings& settings);
// True when this program made the id, that is, this is the install's first launch.
bool firstLaunch(Settings& settings);

// This install's share secret (setting "shareSecret"), made at its first share from the system's
// random source. The player id is inside every shared replay and so is public; this proves to the
// score server that the news of those shares is ours. It never goes into a replay.
std::string shareSecret(Settings& settings);
// The stored secret, or "" before the first share (nothing is asked for then).
std::string existingShareSecret(const Settings& settings);
inline constexpr const char* kShareSecretKey = "shareSecret";

}  // namespace vs
