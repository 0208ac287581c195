#pragma once
#include <cstddef>
#include <cstdint>

// What the game and the score server must agree on, kept once for both: the addresses, the
// replay's format and the limits that either side refuses past.
namespace vs::wire {

// Addresses under the server's base address.
inline constexpr const char* kScoresPath = "/vaultspire-php/public/scores";
inline constexpr const char* kReplaysPath = "/vaultspire-php/public/replays";
inline constexpr const char* kNewsPath = "/vaultspire-php/public/shares/news";
// Runs sent to be played again before they are ranked (and `/ticket`, `/{id}`, `/{id}/ghost`
// under it), the rename of a player's name, and the daily climb's boards: kDailyPath/{YYYY-MM-DD|today}.
inline constexpr const char* kRunsPath = "/vaultspire-php/public/runs";
inline constexpr const char* kNamesPath = "/vaultspire-php/public/names";
inline constexpr const char* kDailyPath = "/vaultspire-php/public/daily";

// The replay file: its format name and the newest version either side reads.
inline constexpr const char* kReplayFormat = "vaultspire-replay";
inline constexpr int kReplayVersion = 1;
// An hour at 60 frames a second: no replay is longer.
inline constexpr uint32_t kMaxReplayFrames = 216'000;
// No shared replay is longer; the server refuses a longer one and the game never downloads one.
inline constexpr size_t kMaxSharedReplayBytes = 1 << 20;
// Nesting no request body or replay needs: deeper ones are refused before anything walks them.
inline constexpr int kMaxJsonDepth = 32;

}  // namespace vs::wire
