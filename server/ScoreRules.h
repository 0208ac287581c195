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

// Empty when the name is acceptable, else the reason in a few words.
std::string nameFault(std::string_view name);
// The score in decimal ("-" allowed, no "+", no spaces), within the range; nullopt otherwise.
std::optional<int32_t> parseScore(std::string_view text);
// The listing's limit: absent gives the default; a number from 1 to kMaxLimit; nullopt otherwise.
std::optional<int> parseLimit(const std::optional<std::string>& text);
// One path segment with its %XX escapes undone ('+' stays '+'); nullopt for a broken escape.
std::optional<std::string> decodeSegment(std::string_view segment);

}  // namespace vss
