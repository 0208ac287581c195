/*
 * Converts between calendar dates, day numbers counted from 1970-01-01 and Unix seconds, and
 * derives from a day its tower seed and its leaderboard id. Text coming in is checked strictly by
 * parseDay, which parseBoard reuses, while dayOf clamps instants to the range kFirstDay to
 * kLastDay. The functions keep no state, so the same day gives the same seed and id wherever they
 * run.
 */
#include "protocol/DailySeed.h"

#include <cstdio>

namespace vs::daily {

namespace {

// Howard Hinnant's civil-calendar conversions: exact for every proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the year's end; January and
    // February belong to the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1, and yoe
    // is then 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, with March as 0: April gives (153 + 2) / 5 = 31, May (306 + 2) / 5 =
    // 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& dayOfMonth) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. Day 1460 is the leap day ending the fourth year:
    // (1460 - 1) / 365 gives 3, where a plain 1460 / 365 would already give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    dayOfMonth = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table.
int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Takes no sign or space. Empty text gives 0 and overflow is not checked, so callers pass short
// pieces of fixed length.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr int64_t kSecondsPerDay = 86'400;
constexpr std::string_view kDailyTag = "daily-";

}  // namespace

std::optional<Day> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::optional<int> y = digits(text.substr(0, 4)), m = digits(text.substr(5, 2)), d = digits(text.substr(8, 2));
    // The month is checked before daysInMonth uses it. 2023-02-29 fails here, as that February has
    // 28 days.
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m)) return std::nullopt;
    Day day{static_cast<int32_t>(daysFromCivil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d)))};
    if (day < kFirstDay || day > kLastDay) return std::nullopt;
    return day;
}

std::string toText(Day day) {
    int y = 0, m = 0, d = 0;
    civilFromDays(day.number, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

Day dayOf(int64_t unixSeconds) {
    // Floor division: an instant before 1970 belongs to the day before, never to day 0's.
    int64_t days = unixSeconds / kSecondsPerDay - (unixSeconds % kSecondsPerDay < 0);
    if (days < kFirstDay.number) return kFirstDay;
    if (days > kLastDay.number) return kLastDay;
    return Day{static_cast<int32_t>(days)};
}

int64_t dayStart(Day day) { return static_cast<int64_t>(day.number) * kSecondsPerDay; }
// Exclusive: this second is already the first of the next day.
int64_t dayEnd(Day day) { return dayStart(day) + kSecondsPerDay; }

uint64_t seedOf(Day day) {
    // The day number mixed (SplitMix64's finaliser) with a constant of the game's own, so that
    // neighbouring days get unrelated towers and no day's seed is a small, guessable number.
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(day.number)) + 0x5641554C54535052ull;
    // Each step can be reversed, so two different days never share a seed. Changing any constant
    // changes the tower of every day.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string boardOf(std::string_view modeBoard, Day day) {
    // The tower's board has no prefix; a mode "x" gives "x-daily-" and the date.
    std::string board = modeBoard == "tower" || modeBoard.empty() ? std::string() : std::string(modeBoard) + "-";
    return board + std::string(kDailyTag) + toText(day);
}

std::optional<DailyBoard> parseBoard(std::string_view board) {
    // Also keeps the size() - 10 below from wrapping around.
    if (board.size() < kDailyTag.size() + 10) return std::nullopt;
    std::string_view date = board.substr(board.size() - 10);
    std::string_view head = board.substr(0, board.size() - 10);
    if (!head.ends_with(kDailyTag)) return std::nullopt;
    std::optional<Day> day = parseDay(date);
    if (!day) return std::nullopt;
    head.remove_suffix(kDailyTag.size());
    if (head.empty()) return DailyBoard{"tower", *day};
    // One id a day and mode: the tower's day is "daily-...", never "tower-daily-...".
    if (!head.ends_with('-') || head.size() == 1 || head == "tower-") return std::nullopt;
    head.remove_suffix(1);
    return DailyBoard{std::string(head), *day};
}

}  // namespace vs::daily
