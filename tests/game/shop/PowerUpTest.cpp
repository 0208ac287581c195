// The power-up choice: what an offer shows, what a tap and a confirmation do, and how the
// catalogue runs out.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/level/PatternGenerator.h"
#include "tests/game/shop/ShopFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class PowerUpChoice : public ShopFixture {};

// A catalogue and the number of buttons it can fill: the smaller of its size and three.
struct Offer {
    const char* name;
    std::vector<int> ids;
    size_t shown;  // buttons shown, the first ones
};
void PrintTo(const Offer& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class PowerUpOffer : public ShopFixture, public ::testing::WithParamInterface<Offer> {};

// The choice is random, so one draw proves little; forty fixed seeds give varied draws that repeat
// exactly from run to run. The catalogue is rebuilt for each seed so that no round depends on the
// one before.
TEST_P(PowerUpOffer, ShowsDistinctEntriesAndHidesTheRestOverManySeeds) {
    const Offer& row = GetParam();
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        catalogue(row.ids);
        engine->random().setSeed(seed);
        handler().GeneratePowerUpsInButtons();
        std::set<int> offered;
        for (size_t i = 0; i < 3; ++i) {
            // With two entries, buttons 0 and 1 must show and button 2 must not. A mismatch stops
            // the test, because the checks below read the button's picture.
            ASSERT_EQ(offerShown(i), i < row.shown) << "seed " << seed << ", button " << i;
            if (i >= row.shown) continue;
            // The id is found by matching the button's picture to a catalogue entry, which works
            // because the helper gives up to six entries different pictures.
            int id = offeredId(i);
            EXPECT_NE(id, -1) << "seed " << seed << ", button " << i;
            // Inserting into the set reports false when the id is already there, which is how a
            // repeat within one offer is caught.
            EXPECT_TRUE(offered.insert(id).second) << "seed " << seed << ": id " << id << " offered twice";
            Color own = offer(i).object().get<ImageWidget>()->color;
            EXPECT_EQ(own, (Color{1, 1, 1, 0})) << "the button's own image turns transparent white";
        }
        EXPECT_EQ(handler().powerUps.size(), row.ids.size()) << "the offer leaves the catalogue as it is";
    }
    // Checked on the last offer: the panel is open but nothing is tapped yet, so there is no text
    // and nothing to confirm.
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(title(), "");
    EXPECT_EQ(description(), "");
    EXPECT_FALSE(confirmShown());
}

INSTANTIATE_TEST_SUITE_P(Rows, PowerUpOffer,
                         ::testing::Values(Offer{"One", {4}, 1}, Offer{"Two", {0, 5}, 2}, Offer{"Three", {1, 2, 3}, 3},
                                           Offer{"Six", {0, 1, 2, 3, 4, 5}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first offer has one entry and hides buttons 1 and 2. The second has three, so the handler
// must switch buttons on as well as off.
TEST_F(PowerUpChoice, AHiddenButtonComesBackWhenTheCatalogueFillsItAgain) {
    catalogue({2});
    handler().GeneratePowerUpsInButtons();
    ASSERT_FALSE(offerShown(2));
    catalogue({0, 1, 2});
    handler().GeneratePowerUpsInButtons();
    EXPECT_TRUE(offerShown(1));
    EXPECT_TRUE(offerShown(2));
}

TEST_F(PowerUpChoice, AnEmptyCatalogueEndsTheVisitAtOnceWithNoPanel) {
    // The next lines set up a visit in progress, each value the opposite of what is expected at
    // the end, so that every check sees a change: the knight is held, the store is being browsed
    // and the bullets are down to 2.
    handler().powerUps.clear();
    controller().canMove = false;
    store().isBrowsingStore = true;
    bullet().bullets = 2;
    handler().GeneratePowerUpsInButtons();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(controller().canMove);
    EXPECT_FALSE(store().isBrowsingStore) << "doneSelecting ran";
    EXPECT_EQ(bullet().bullets, bullet().maxBullets) << "doneSelecting ran";
    EXPECT_EQ(engine->time().scale(), 1.0f);
}

TEST_F(PowerUpChoice, TheOfferStopsTimeForItsOwnFrameOnlyAndTheConfirmationRestartsIt) {
    catalogue({0, 1});
    handler().GeneratePowerUpsInButtons();
    EXPECT_EQ(engine->time().scale(), 0.0f);
    step();
    EXPECT_EQ(engine->time().scale(), 1.0f) << "World sets the scale from its pause flag every frame";
    // The step above has already brought the scale back to 1, so it is set to 0 again; otherwise
    // the last check would hold without the confirmation doing anything.
    engine->time().setScale(0);
    handler().ConfirmPowerUp(0);
    EXPECT_EQ(engine->time().scale(), 1.0f);
}

TEST_F(PowerUpChoice, TheOfferRingsTheChime) {
    handler().GeneratePowerUpsInButtons();
    AudioSource& source = *knight().get<AudioSource>();
    EXPECT_EQ(source.clip.name(), "chime");
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(PowerUpChoice, TappingAnotherOfferMovesTheHighlightAndRebindsTheConfirmButton) {
    catalogue({0, 2, 5});
    handler().GeneratePowerUpsInButtons();
    // Which entry lands on which button is random, so the ids are read from the buttons before any
    // tap and the expected texts are built from them.
    const int first = offeredId(0), second = offeredId(2);

    offer(0).click();
    EXPECT_EQ((std::vector<bool>{highlighted(0), highlighted(1), highlighted(2)}), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(title(), "name " + std::to_string(first));
    EXPECT_EQ(description(), "description " + std::to_string(first));
    EXPECT_TRUE(confirmShown());

    offer(2).click();
    // All three buttons are compared, so an old highlight left on fails as surely as a new one
    // missing.
    EXPECT_EQ((std::vector<bool>{highlighted(0), highlighted(1), highlighted(2)}), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(title(), "name " + std::to_string(second));

    confirmButton().click();
    EXPECT_FALSE(panelShown());
    // Counts start at 1 and the helper's limit is 10, so the confirmed entry stays in the list
    // with a count of 2. The first tapped entry must still have 1: the second tap has to replace
    // the button's earlier action, not add to it.
    for (const PowerUp& p : handler().powerUps) EXPECT_EQ(p.currentTotalSelected, p.id == second ? 2 : 1) << "id " << p.id;
}

// A limit and the number of confirmations after which the entry is gone: limit - 1, but at least
// one.
struct Limit {
    const char* name;
    int limit;
    int confirmationsUntilRemoved;
};
void PrintTo(const Limit& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class PowerUpLimit : public ShopFixture, public ::testing::WithParamInterface<Limit> {};

// The count starts at 1 and goes up before it is compared. With limit 3 it runs 1, 2, 3 and the
// entry leaves on the second confirmation; with limit 0 or 1 the first confirmation already takes
// it to 2, past the limit.
TEST_P(PowerUpLimit, CountsFromOneAndLeavesTheCatalogueAtTheLimit) {
    catalogue({4, 3});
    handler().powerUps[0].limit = GetParam().limit;
    ASSERT_EQ(handler().powerUps[0].currentTotalSelected, 1);
    for (int n = 1; n <= GetParam().confirmationsUntilRemoved; ++n) {
        // Entry 4 must still be at the front before each confirmation, which catches removal that
        // comes too early; the size check after the loop catches removal that comes too late.
        ASSERT_EQ(handler().powerUps[0].id, 4) << "still offered before confirmation " << n;
        handler().ConfirmPowerUp(4);
    }
    ASSERT_EQ(handler().powerUps.size(), 1u);
    EXPECT_EQ(handler().powerUps[0].id, 3) << "only the entry at its limit leaves";
}

INSTANTIATE_TEST_SUITE_P(Rows, PowerUpLimit,
                         ::testing::Values(Limit{"Zero", 0, 1}, Limit{"One", 1, 1}, Limit{"Two", 2, 1}, Limit{"Three", 3, 2},
                                           Limit{"Five", 5, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PowerUpChoice, TheSceneCatalogueCountsFromOneAndRunsOutAfterTenConfirmations) {
    std::vector<PowerUp>& all = handler().powerUps;
    ASSERT_EQ(all.size(), 6u);
    int confirmations = 0;
    for (const PowerUp& p : all) {
        EXPECT_EQ(p.currentTotalSelected, 1) << p.powerUpName;
        EXPECT_FALSE(p.powerUpName.empty());
        EXPECT_TRUE(p.image.valid()) << p.powerUpName;
        // An entry counted from 1 allows limit - 1 confirmations. This holds for limits of 2 and
        // up; a limit of 1 would add nothing here yet still take one confirmation to remove.
        confirmations += p.limit - 1;
    }
    EXPECT_EQ(confirmations, 10);
    while (!all.empty()) handler().ConfirmPowerUp(all.front().id);
    // Each pick takes 0.1 s off the starting 0.28 s: two leave 0.08 s, and a third would give
    // -0.02 s.
    EXPECT_GT(controller().shotPeriod, 0.0f) << "Quick Trigger's limit keeps the shot period above zero";
}

// What one confirmation of an id changes, taken `times` times.
struct Effect {
    const char* name;
    int id;
    int times;
    // Final values, not differences. Each row states all of them, so an effect that also touches a
    // neighbour's value fails.
    int maxBullets, projectiles, chain;
    float shotPeriod;
    bool flame, touch;
};
void PrintTo(const Effect& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

// Within this namespace the name means this fixture and hides the game's own PowerUpEffect type.
class PowerUpEffect : public ShopFixture, public ::testing::WithParamInterface<Effect> {};

TEST_P(PowerUpEffect, ChangesItsOwnValueAndAddsUp) {
    const Effect& row = GetParam();
    // The helper's default limit of 10 keeps the entry in the catalogue through both confirmations
    // of the rows that repeat.
    catalogue({row.id});
    for (int i = 0; i < row.times; ++i) handler().ConfirmPowerUp(row.id);
    EXPECT_EQ(bullet().maxBullets, row.maxBullets);
    EXPECT_EQ(bullet().numberOfProjectiles, row.projectiles);
    EXPECT_EQ(controller().bulletChain, row.chain);
    // Compared with a tolerance because repeated subtraction in floating point need not land
    // exactly on the literal: 0.28 - 0.1 - 0.1 against 0.08.
    EXPECT_NEAR(controller().shotPeriod, row.shotPeriod, 1e-6);
    EXPECT_EQ(controller().shootFlame, row.flame);
    EXPECT_EQ(knight().get<PlayerActivePowerUps>()->touchOfDeath, row.touch);
}

// The knight starts with 10 bullets, 3 projectiles, chain 1, 0.28 s between shots.
INSTANTIATE_TEST_SUITE_P(Rows, PowerUpEffect,
                         ::testing::Values(Effect{"MoreAmmo", 0, 1, 12, 3, 1, 0.28f, false, false},
                                           Effect{"MoreAmmoTwice", 0, 2, 14, 3, 1, 0.28f, false, false},
                                           Effect{"QuickTrigger", 1, 1, 10, 3, 1, 0.18f, false, false},
                                           Effect{"QuickTriggerTwice", 1, 2, 10, 3, 1, 0.08f, false, false},
                                           Effect{"ScatterShot", 2, 1, 10, 4, 1, 0.28f, false, false},
                                           Effect{"ScatterShotTwice", 2, 2, 10, 5, 1, 0.28f, false, false},
                                           Effect{"TouchOfDeath", 3, 1, 10, 3, 1, 0.28f, false, true},
                                           Effect{"DragonBreath", 4, 1, 10, 3, 1, 0.28f, true, false},
                                           Effect{"LongFuse", 5, 1, 10, 3, 2, 0.28f, false, false},
                                           Effect{"LongFuseTwice", 5, 2, 10, 3, 3, 0.28f, false, false},
                                           Effect{"UnknownId", 9, 1, 10, 3, 1, 0.28f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One builder answers 6, then 1, then 0 as the list changes under it, so the size must be looked
// up at each call and not kept from the start.
TEST_F(PowerUpChoice, TheTowerBuildsStoresWhileTheCatalogueHasEntries) {
    Object& builder = engine->create("Builder");
    auto& tower = builder.add<PatternGenerator>();
    engine->created(builder);  // not started: only the catalogue it reads is looked at
    EXPECT_EQ(tower.catalogueSize(), 6);
    catalogue({2});
    EXPECT_EQ(tower.catalogueSize(), 1);
    handler().powerUps.clear();
    EXPECT_EQ(tower.catalogueSize(), 0);
}

TEST_F(PowerUpChoice, MoreAmmoRaisesTheMaximumWithoutRefilling) {
    catalogue({0});
    bullet().bullets = 4;
    // Applies the effect alone. A full confirmation also ends the visit, and ending a visit
    // refills the bullets, which would hide whether the effect had done so.
    handler().CalculateSelectedPowerUp(handler().powerUps[0]);
    EXPECT_EQ(bullet().maxBullets, 12);
    EXPECT_EQ(bullet().bullets, 4);
}

TEST_F(PowerUpChoice, AConfirmationOfAnIdNoLongerOfferedStillEndsTheVisit) {
    catalogue({0});
    controller().canMove = false;
    store().isBrowsingStore = true;
    LogCapture log;
    // Id 7 is not in the catalogue. The handler must warn and leave entry 0 in place, yet still
    // close the panel and free the knight, or the player would stay stuck in the store.
    handler().ConfirmPowerUp(7);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(controller().canMove);
    EXPECT_FALSE(store().isBrowsingStore);
    EXPECT_EQ(handler().powerUps.size(), 1u);
    EXPECT_EQ(log.countStartingWith("warning: PowerUpHandler: no power-up with id 7"), 1);
}

}  // namespace
