// Kills chained in the air: from the second kill without landing each pays one bullet more than
// the last (or its own reward when that is more), the gun's maximum still caps the count, and
// landing ends the chain.
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/combat/Combo.h"
#include "game/combat/Enemy.h"
#include "game/run/WorldLabel.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

constexpr int kLand = 0;  // in a row's kills: he lands here

struct Chain {
    const char* name;
    int before;                // bullets when the chain starts
    std::vector<int> rewards;  // the enemies' own rewards, in kill order (kLand: he lands)
    std::vector<int> bullets;  // the count after each kill
};
void PrintTo(const Chain& row, std::ostream* os) { *os << row.name; }

class ComboChain : public GameFixture, public ::testing::WithParamInterface<Chain> {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        settle();
        standing_ = knightAt();
    }
    void takeOff() {
        knight().transform.setPosition({0, 9, 0});
        body().setVelocity({0, 0});
        step();
        ASSERT_FALSE(controller().m_Grounded);
    }
    void land() {
        knight().transform.setPosition(standing_);
        body().setVelocity({0, 0});
        settle();
    }
    void kill(int reward) {
        Object* e = engine->spawn("enemy_walker", {40, 40, 0});
        e->get<Enemy>()->bullets = reward;
        e->get<Enemy>()->Die(engine->spawn("projectile", {50, 50, 0}), true);
    }
    Vec3 standing_;
};

TEST_P(ComboChain, EachKillInTheAirPaysOneMoreThanTheLastUpToTheMaximum) {
    const Chain& row = GetParam();
    ASSERT_EQ(bullet().maxBullets, 10);
    takeOff();
    bullet().bullets = row.before;
    for (size_t i = 0; i < row.rewards.size(); ++i) {
        if (row.rewards[i] == kLand) {
            land();
            takeOff();
        } else {
            kill(row.rewards[i]);
        }
        EXPECT_EQ(bullet().bullets, row.bullets[i]) << "after step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ComboChain,
                         ::testing::Values(Chain{"ThreeSlimes", 0, {2, 2, 2}, {2, 5, 9}},
                                           Chain{"ACheapKillAfterADearOne", 0, {3, 1}, {3, 7}},
                                           Chain{"ADearKillAfterACheapOne", 0, {1, 3}, {1, 4}},
                                           Chain{"ClampedAtTheMaximum", 6, {2, 2, 2}, {8, 10, 10}},
                                           Chain{"LandingEndsTheChain", 0, {2, kLand, 2, 2}, {2, 2, 4, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboChain, TheHudShowsTheComboWhileItRunsAndAMomentAfterHeLands) {
    Combo& combo = *knight().get<Combo>();
    Object& holder = engine->create("ComboText");
    combo.text = &holder.add<Text>();
    takeOff();
    kill(1);
    step();
    EXPECT_FALSE(holder.activeSelf()) << "one kill is no combo";
    kill(1);
    step();
    ASSERT_TRUE(holder.activeSelf());
    EXPECT_EQ(combo.text->text,
              "\xC3\x97"
              "2");
    kill(1);
    step();
    EXPECT_EQ(combo.text->text,
              "\xC3\x97"
              "3");
    land();
    EXPECT_EQ(combo.chain, 0);
    EXPECT_TRUE(holder.activeSelf()) << "still read just after landing";
    step(static_cast<int>(combo.showAfter * 60) + 2);
    EXPECT_FALSE(holder.activeSelf());
}

// The figure over a kill is what it paid: the reward's own "+2" sprite alone, the chain's pay
// written out once a combo pays more.
TEST_F(ComboChain, TheFigureOverAKillIsWhatTheChainPaid) {
    auto paidTexts = [&] {
        std::vector<std::string> texts;
        for (WorldLabel* label : engine->findComponents<WorldLabel>())
            if (label->object().name == "BulletsText") texts.push_back(label->text);
        return texts;
    };
    takeOff();
    kill(2);
    EXPECT_TRUE(paidTexts().empty()) << "the first kill shows its own reward";
    kill(2);
    kill(2);
    EXPECT_EQ(paidTexts(), (std::vector<std::string>{"+3", "+4"}));
}

}  // namespace
