#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vss {

// What the server accepts, the same rule as the game's name field: 1 to 24 characters of
// well-formed UTF-8 with no control characters.
constexpr size_t kMaxNameCharacters = 24;
// A climb is at least one metre; past a thousand kilometres it is not a climb but a forgery.
constexpr int32_t kMinScore = 1;
constexpr int32_t kMaxScore = 1'000'000;
constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 100;
// Each game mode keeps a board of its own; a request that names none means the tower's.
constexpr const char* kTowerBoard = "tower";
constexpr size_t kMaxBoardLength = 32;
// Scores sent as bare claims (a name and a number, nothing played again) are kept on a board of
// their own beside each board, named with this prefix: no board id a client names can hold ':',
// so claims never reach a board the game shows.
constexpr const char* kClaimsPrefix = "claim:";
inline std::string claimsBoard(const std::string& board) { return kClaimsPrefix + board; }

// Empty when the name is acceptable, else the reason in a few words.
std::string nameFault(std::string_view name);
// The score in decimal ("-" allowed, no "+", no spaces), within the range; nullopt otherwise.
std::optional<int32_t> parseScore(std::string_view text);
// The listing's limit: absent gives the default; a number from 1 to kMaxLimit; nullopt otherwise.
std::optional<int> parseLimit(const std::optional<std::string>& text);
// The `board` query value: absent gives the tower's; 1 to kMaxBoardLength of a-z, 0-9, '_', '-';
// nullopt otherwise.
std::optional<std::string> parseBoard(const std::optional<std::string>& text);
// One path segment with its %XX escapes undone ('+' stays '+'); nullopt for a broken escape.
std::optional<std::string> decodeSegment(std::string_view segment);

}  // namespace vss
