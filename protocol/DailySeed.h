#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The daily climb: one tower for everyone each day, the same on every machine and on the server,
// offline too. Days are UTC calendar days; the day changes at 00:00 UTC, and a run counts for the
// day it began on.
namespace vs::daily {

// A UTC calendar day, counted from 1970-01-01 (day 0).
struct Day {
    int32_t number = 0;
    auto operator<=>(const Day&) const = default;
};

// The first and last days a date may name: a year of four digits from 1970 on.
inline constexpr Day kFirstDay{0};
inline constexpr Day kLastDay{2'932'896};  // 9999-12-31

// "2025-03-01": exactly YYYY-MM-DD, a real calendar date (29 February only in leap years) between
// kFirstDay and kLastDay; nullopt for anything else.
std::optional<Day> parseDay(std::string_view text);
// The day as YYYY-MM-DD.
std::string toText(Day day);
// The UTC day holding this instant (seconds since 1970-01-01 00:00 UTC), clamped to the range.
Day dayOf(int64_t unixSeconds);
// The first second of the day, and the first second of the next one.
int64_t dayStart(Day day);
int64_t dayEnd(Day day);

// The seed of that day's climb. Changing this rule changes every day's tower, and every daily
// replay and board with it: it is kept here once, for the game and the server alike.
uint64_t seedOf(Day day);

// The day's own board beside a mode's board: "daily-2025-03-01" for the tower ("tower"),
// "shaft-daily-2025-03-01" for "shaft" and so on. 32 characters at most for a mode board of up to
// 16 characters, as board ids allow.
std::string boardOf(std::string_view modeBoard, Day day);
// The day a board id of boardOf names, with its mode board; nullopt for any other board.
struct DailyBoard {
    std::string modeBoard;
    Day day;
};
std::optional<DailyBoard> parseBoard(std::string_view board);

}  // namespace vs::daily
