// The end of a run, said once: what the knight tells (lost and why, continued), and how
// listeners hear it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/combat/Hearts.h"
#include "game/combat/RunOutcome.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

std::string said(std::optional<LoseReason> reason) {
    if (!reason) return "lost";
    switch (*reason) {
        case LoseReason::OutOfBullets: return "lost: bullets";
        case LoseReason::OutOfHearts: return "lost: hearts";
        case LoseReason::FellBehind: return "lost: fell";
    }
    return "?";
}

TEST(RunOutcomeTest, ListenersHearEachTellingInTheirOrderWhileTheyListen) {
    std::vector<std::string> heard;
    RunOutcome::Subscription late;
    {
        RunOutcome outcome;
        RunOutcome::Subscription first = outcome.onLost([&](auto r) { heard.push_back("first " + said(r)); });
        RunOutcome::Subscription second = outcome.onLost([&](auto r) { heard.push_back("second " + said(r)); });
        RunOutcome::Subscription going = outcome.onContinued([&] { heard.push_back("continued"); });
        outcome.lost(LoseReason::OutOfHearts);
        outcome.continued();
        first = RunOutcome::Subscription();  // leaves
        outcome.lost(std::nullopt);
        late = outcome.onContinued([&] { heard.push_back("late"); });
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"first lost: hearts", "second lost: hearts", "continued", "second lost"}));
    // `late` outlives its outcome and goes quietly.
}

class RunOutcomeRun : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        settle();
        clearEnemies();
        RunOutcome& outcome = engine->module<RunOutcome>();
        lost_ = outcome.onLost([this](auto r) { heard.push_back(said(r)); });
        continued_ = outcome.onContinued([this] { heard.push_back("continued"); });
    }
    std::vector<std::string> heard;

private:
    RunOutcome::Subscription lost_, continued_;
};

TEST_F(RunOutcomeRun, EachDefeatIsToldOnceWithItsFirstReason) {
    Hearts& hearts = *knight().get<Hearts>();
    hearts.currentHearts = 0;
    hearts.start(bullet().TryLose(LoseReason::OutOfHearts));
    bullet().Lose(LoseReason::FellBehind);  // the pit during the frozen wait: the same defeat
    step(30);
    bullet().Lose();
    EXPECT_EQ(heard, std::vector<std::string>{"lost: hearts"}) << "told at once, not again after the wait";
    EXPECT_TRUE(bullet().lost);

    bullet().LoseAgain();  // a failed interstitial: the losing step once more
    bullet().ContinueGame();
    bullet().Lose();  // a new defeat, by hand: no reason
    EXPECT_EQ(heard, (std::vector<std::string>{"lost: hearts", "lost: hearts", "continued", "lost"}));
}

}  // namespace
