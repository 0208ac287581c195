#pragma once
#include <string>

namespace vs {

struct Replay;

// What no simulation catches: a run that no person at a screen could have played. Every frame
// lasts from Replay::kShortestFrame to Replay::kLongestFrame (no slowed time, no frame the game
// never makes); no key, control, finger or button is pressed twice in one frame, nor more than
// kMaxPressesASecond times in any second; no frame holds more than kMaxPressesAFrame presses.
// Empty when the run is plausible, else the one-line reason.
std::string implausibility(const Replay& replay);

// Two thumbs and a finger to spare.
inline constexpr int kMaxPressesAFrame = 3;
// The fastest tapping people manage is about 15 taps a second, held for a few seconds.
inline constexpr int kMaxPressesASecond = 20;

}  // namespace vs
