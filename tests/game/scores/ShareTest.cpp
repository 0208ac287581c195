// Sharing a climb: the tweet address the game opens, exact to the byte.
#include <algorithm>
#include <ostream>

#include "engine/ui/UiInput.h"
#include "game/run/Ui.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Checks the address that sharing a climb opens, both as the string Scoring returns and as the
// "open url: " line left in the log. The parameterised cases set maxHeight by hand inside a run
// and compare whole addresses. The plain tests cover which height goes into the address before and
// during a run, and the two buttons that lead to it. Each LogCapture is made just before the press
// or call it watches.
struct Climb {
    int height;
    const char* address;
};
void PrintTo(const Climb& row, std::ostream* os) { *os << "height " << row.height; }  // readable, not bytes, in test listings

class Share : public GameFixture, public ::testing::WithParamInterface<Climb> {
protected:
    Scoring& scoring() { return *object("World").get<Scoring>(); }
    // Compares whole lines, so an address with anything extra at its end counts as 0. The tests
    // ask for exactly 1, which catches a doubled opening as well as a missing one.
    int opened(const LogCapture& log, const std::string& address) {
        return static_cast<int>(std::count(log.lines.begin(), log.lines.end(), "open url: " + address));
    }
};

TEST_P(Share, OpensTheTweetOfTheHeightClimbed) {
    startRun();
    scoring().maxHeight = GetParam().height;
    LogCapture log;
    scoring().ShareToTW();
    EXPECT_EQ(scoring().shareAddress(), GetParam().address);
    EXPECT_EQ(opened(log, GetParam().address), 1) << ::testing::PrintToString(log.lines);
}

// The rows differ only in the number. Spaces become "+", "!" is %21, a line break %0A, ":" %3A and
// "/" %2F. The heights also name the cases, so each must be different.
INSTANTIATE_TEST_SUITE_P(
    Heights, Share,
    ::testing::Values(Climb{0,
                            "https://twitter.com/intent/tweet?text=I+just+climbed+0+in+Vaultspire%21%0A%0APlay+Here%3A%0A"
                            "https%3A%2F%2Fvaultspire.itch.io%2Fvaultspire"},
                      Climb{37,
                            "https://twitter.com/intent/tweet?text=I+just+climbed+37+in+Vaultspire%21%0A%0APlay+Here%3A%0A"
                            "https%3A%2F%2Fvaultspire.itch.io%2Fvaultspire"}),
    [](const auto& info) { return std::to_string(info.param.height); });

TEST_F(Share, FromTheStartMenuItSharesTheBestHeight) {
    engine->settings().setInt("tutorialShown", 1);
    engine->settings().setInt("meters", 57);
    engine->loadSceneNow("gameplay");
    engine->startPending();
    step(5);
    EXPECT_NE(scoring().shareAddress().find("climbed+57+in"), std::string::npos) << scoring().shareAddress();
    world().GameStart();
    // 12 is below the stored 57, so an address that still used the best height, or the larger of
    // the two, would fail here.
    scoring().maxHeight = 12;
    EXPECT_NE(scoring().shareAddress().find("climbed+12+in"), std::string::npos) << "a run shares its own height";
}

TEST_F(Share, BothShareButtonsOpenIt) {
    engine->settings().setInt("tutorialShown", 1);
    engine->loadSceneNow("gameplay");
    engine->startPending();
    {
        LogCapture log;
        ASSERT_TRUE(UiInput::clickButton(*engine, "ShareButton"));
        EXPECT_EQ(opened(log, scoring().shareAddress()), 1) << "from the start menu";
    }
    world().GameStart();
    scoring().maxHeight = 37;
    object("World").get<Ui>()->Lost(scoring());
    LogCapture log;
    ASSERT_TRUE(UiInput::clickButton(*engine, "LoseShareButton"));
    EXPECT_EQ(opened(log, scoring().shareAddress()), 1) << "from the lose screen";
    EXPECT_NE(scoring().shareAddress().find("+37+"), std::string::npos);
}

}  // namespace
