#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vs::wire {

// A replay holds only what a player does, each part within its own range: the keys, taps and
// typing of the window, the window's comings and goings, and the lines of an input file that a
// player could have done (press, release, key, click, type, window); the game's own scenes, by
// name; the advertising counter from 0 to 3. Nothing in it may call an operation, write a value
// of the game or name a file: a replay comes from anyone, and playing it must not drive the
// program. Empty when `replay` (its JSON) keeps to this, else the one-line reason.
std::string replayContentFault(const nlohmann::json& replay);
// The same for one action as the window records it, ["verb", arguments...].
std::string playerActionFault(const nlohmann::json& action);
// The first word of an input line (its verb, then its arguments in turn), taken off the line.
std::string_view takeWord(std::string_view& line);

// The keys a replay's key events name, and what the window's text field editing may send.
inline constexpr const char* kReplayKeys[] = {"R", "left", "right", "up", "escape"};
inline constexpr const char* kReplayEditKeys[] = {"backspace", "return", "escape"};
// The app's comings and goings, by the names the input files use.
inline constexpr const char* kReplayAppEvents[] = {"focus-lost", "focus-gained",    "background",
                                                   "foreground", "controller-lost", "pause"};
// A pointer's place and a screen's size, in pixels.
inline constexpr double kMaxReplayCoordinate = 100'000;
inline constexpr double kMaxReplayScreen = 16'384;
// Typed text in one event (a name is at most 24 characters; an input method may send a word).
inline constexpr size_t kMaxReplayTypedBytes = 256;

}  // namespace vs::wire
