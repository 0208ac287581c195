// The daily climb's calendar and seed: the same day, tower and board for every player, game and
// server alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "protocol/DailySeed.h"

namespace vs::daily {
namespace {

// Holds the daily calendar to fixed expected values: a table of dates is taken from text to day
// number, seed, start and end instants and board names, and back again. Separate tests then cover
// how seeds spread over neighbouring days, which texts are refused as dates, where one day turns
// into the next, and which board names are refused. The day numbers and seeds are literals rather
// than results of the code under test, so a change in the rule fails here instead of agreeing with
// itself.
struct DateRow {
    const char* text;
    int32_t dayNumber;
    uint64_t seed;  // pinned: a change here changes every day's tower and voids every daily replay
};
// GoogleTest finds this by argument-dependent lookup and uses it to print a failing row as its
// date instead of as raw bytes.
void PrintTo(const DateRow& r, std::ostream* os) { *os << r.text; }

class DailyDates : public ::testing::TestWithParam<DateRow> {};

TEST_P(DailyDates, ADateIsOneDayWithOneSeedAndOneBoard) {
    const DateRow& row = GetParam();
    std::optional<Day> day = parseDay(row.text);
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(day->number, row.dayNumber);
    EXPECT_EQ(toText(*day), row.text);
    EXPECT_EQ(seedOf(*day), row.seed);
    EXPECT_EQ(dayOf(dayStart(*day)), *day);
    // dayEnd is exclusive, the first second of the next day, so the last second that still belongs
    // to this day is one before it.
    EXPECT_EQ(dayOf(dayEnd(*day) - 1), *day);
    for (std::string mode : {"tower", "shaft", "jetpack"}) {
        std::string board = boardOf(mode, *day);
        EXPECT_LE(board.size(), 32u) << board;
        std::optional<DailyBoard> back = parseBoard(board);
        ASSERT_TRUE(back.has_value()) << board;
        EXPECT_EQ(back->modeBoard, mode);
        EXPECT_EQ(back->day, *day);
    }
    // The tower's board carries no mode prefix, while shaft gives "shaft-daily-" and the date.
    EXPECT_EQ(boardOf("tower", *day), std::string("daily-") + row.text);
}

// The rows sit on the calendar's edges: 2000 is a leap year because 400 divides it and 2100 is
// not, 28 February to 1 March 2024 must number 19781, 19782, 19783, and the first and last rows
// are the ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DailyDates,
    ::testing::Values(DateRow{"1970-01-01", 0, 17411871273344055643ull}, DateRow{"2000-02-29", 11016, 14583560540053421004ull},
                      DateRow{"2023-12-31", 19722, 3588995880663787080ull}, DateRow{"2024-01-01", 19723, 1669866695366499832ull},
                      DateRow{"2024-02-28", 19781, 15472377241277001242ull}, DateRow{"2024-02-29", 19782, 8813971607073974256ull},
                      DateRow{"2024-03-01", 19783, 3203375460469608485ull}, DateRow{"2025-06-15", 20254, 8732784691521761235ull},
                      DateRow{"2100-02-28", 47540, 9311194203336517309ull},
                      DateRow{"9999-12-31", 2932896, 17656775379298808452ull}));

TEST(DailySeed, NeighbouringDaysGetUnrelatedSeeds) {
    Day day = *parseDay("2024-12-31");
    std::vector<uint64_t> seeds;
    for (int i = 0; i < 400; ++i) seeds.push_back(seedOf(Day{day.number + i}));
    // Sorting puts equal seeds side by side, so adjacent_find sees a repeat between any two of the
    // 400 days, not just between neighbours.
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end()) << "two days of one year share a tower";
    EXPECT_NE(seedOf(day) + 1, seedOf(Day{day.number + 1})) << "tomorrow's tower must not be guessable from today's";
}

TEST(DailySeed, OnlyARealDateInTheIsoFormIsADay) {
    // Some of these have the right length and fail on one character or on the calendar:
    // "+202-01-01" is ten characters long with a sign where a digit belongs, and 2100-02-29 falls
    // in a year that is not a leap year.
    for (const char* bad : {"2023-02-29", "2100-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-01-00", "2024-1-01",
                            "24-01-01", "2024/01/01", " 2024-01-01", "2024-01-01 ", "2024-01-01T00", "1969-12-31", "0000-01-01",
                            "today", "", "2024-0a-01", "+202-01-01"})
        EXPECT_FALSE(parseDay(bad).has_value()) << '"' << bad << '"';
}

TEST(DailySeed, TheDayChangesAtMidnightUtc) {
    Day newYear = *parseDay("2025-01-01");
    // Day 20089 times 86,400 seconds: 2024-01-01 is day 19723 and 2024 has 366 days.
    int64_t midnight = 1'735'689'600;  // 2025-01-01T00:00:00Z
    EXPECT_EQ(dayStart(newYear), midnight);
    EXPECT_EQ(toText(dayOf(midnight - 1)), "2024-12-31") << "23:59:59 on new year's eve is still the old year";
    EXPECT_EQ(toText(dayOf(midnight)), "2025-01-01");
    EXPECT_EQ(toText(dayOf(midnight + 86'399)), "2025-01-01");
    EXPECT_EQ(toText(dayOf(midnight + 86'400)), "2025-01-02");
    EXPECT_EQ(dayEnd(*parseDay("2024-02-28")), dayStart(*parseDay("2024-02-29")));
    EXPECT_EQ(dayEnd(*parseDay("2024-02-29")), dayStart(*parseDay("2024-03-01")));
    EXPECT_EQ(dayOf(-1), kFirstDay) << "instants outside the calendar clamp to its ends";
    EXPECT_EQ(dayOf(INT64_MAX / 2), kLastDay);
}

TEST(DailySeed, OnlyTheDailyBoardsOfAModeParse) {
    // The tower with a prefix is refused too, so a tower day has one board name and not two; the
    // others lack a mode, a dash or a real date.
    for (const char* other : {"tower", "shaft", "daily-", "daily-2024-02-30", "tower-daily-2024-01-01", "-daily-2024-01-01",
                              "shaftdaily-2024-01-01", "xdaily-2024-01-01"})
        EXPECT_FALSE(parseBoard(other).has_value()) << other;
}

}  // namespace
}  // namespace vs::daily
