// When the tower grows, which patterns are stores, where the store pieces go, and the difficulty;
// then the real pattern tower of assets/ climbed in its sample scene.
#include <gmock/gmock.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/GameModules.h"
#include "tests/game/level/PatternFixture.h"

using namespace vs;
using namespace vs::test;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

class PatternGeneratorTest : public PatternFixture {};

// ---- the climb check: always a whole pattern above the greatest height, one pattern a frame

struct ClimbRow {
    int maxHeight;
    int builtUpTo;  // bottom row of the highest pattern once the generator has caught up
};
void PrintTo(const ClimbRow& row, std::ostream* os) {
    *os << "maxHeight " << row.maxHeight;
}  // readable, not bytes, in test listings

class ClimbCheck : public PatternFixture, public ::testing::WithParamInterface<ClimbRow> {};

TEST_P(ClimbCheck, BuildsAheadOfTheGreatestHeight) {
    scoring().maxHeight = GetParam().maxHeight;
    frames(20);
    EXPECT_EQ(generator().generatedHeight(), GetParam().builtUpTo);
}

INSTANTIATE_TEST_SUITE_P(Heights, ClimbCheck,
                         ::testing::Values(ClimbRow{0, 16}, ClimbRow{1, 32}, ClimbRow{16, 32}, ClimbRow{17, 48},
                                           ClimbRow{-5, 16}));

TEST_F(PatternGeneratorTest, AddsAtMostOnePatternAFrame) {
    frames(1);
    ASSERT_EQ(generator().generatedHeight(), 16);
    scoring().maxHeight = 1000;
    for (int expected : {32, 48, 64}) {
        frames(1);
        EXPECT_EQ(generator().generatedHeight(), expected);
    }
}

// ---- store spacing

struct StoreRow {
    float storePerPattern;
    std::vector<int> stores;  // among the patterns at 0, 16, ..., 160
    float firstStoreHeight = 0;
};
void PrintTo(const StoreRow& row, std::ostream* os) {
    *os << "storePerPattern " << row.storePerPattern;
}  // readable, not bytes, in test listings

class StoreSpacing : public PatternFixture, public ::testing::WithParamInterface<StoreRow> {};

TEST_P(StoreSpacing, StoresComeAtTheFirstPatternAtOrAboveEachDueHeight) {
    int entries = 1;
    catalogue(entries);
    generator().storePerPattern = GetParam().storePerPattern;
    generator().firstStoreHeight = GetParam().firstStoreHeight;
    scoring().maxHeight = 130;  // builds up to 160
    frames(20);
    ASSERT_EQ(generator().generatedHeight(), 160);
    EXPECT_THAT(storeHeights(), ElementsAreArray(GetParam().stores));
}

INSTANTIATE_TEST_SUITE_P(Spacings, StoreSpacing,
                         ::testing::Values(StoreRow{2, {32, 64, 96, 128, 160}},  // whole: at 2H, 4H, 6H ...
                                           StoreRow{3, {48, 96, 144}},
                                           StoreRow{2.5f, {48, 96, 144}},  // due at 40, then 48 + 40 = 88, then 136
                                           StoreRow{1.5f, {32, 64, 96, 128, 160}},
                                           // the first pattern is never a store, however soon one is due
                                           StoreRow{0, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160}},
                                           StoreRow{1, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160}},
                                           // an early first store, then the usual spacing from it
                                           StoreRow{4, {16, 80, 144}, 16}, StoreRow{4, {32, 96, 160}, 20}));

TEST_F(PatternGeneratorTest, AnEmptyCatalogueStopsStoresForTheRestOfTheRun) {
    int entries = 1;
    catalogue(entries);
    scoring().maxHeight = 50;  // builds up to 80: stores at 32 and 64
    frames(10);
    ASSERT_THAT(storeHeights(), ElementsAreArray({32, 64}));
    float due = generator().storeDueHeight();
    entries = 0;  // the last power-up was taken
    scoring().maxHeight = 200;
    frames(20);
    EXPECT_THAT(storeHeights(), ElementsAreArray({32, 64}));
    EXPECT_EQ(generator().storeDueHeight(), due) << "the next store height stays put";
}

TEST_F(PatternGeneratorTest, ASceneWithoutPowerUpHandlerHasNoStores) {
    scoring().maxHeight = 200;
    frames(20);
    EXPECT_THAT(storeHeights(), IsEmpty());
}

// ---- where the three pieces of a store go

TEST_F(PatternGeneratorTest, StorePiecesSitBesideTheShaftAndTheLeftOneIsMirrored) {
    int entries = 1;
    catalogue(entries);
    generator().storePerPattern = 1;
    frames(1);  // the pattern at 16 is a store; its image has a marker in every column of row 0
    const float s = generator().sideStartingPosition;
    const float width = static_cast<float>(generator().patternWidth);
    std::vector<StageGenerator*> store = stagesByHeight()[16];
    ASSERT_EQ(store.size(), 3u);
    std::sort(store.begin(), store.end(),
              [](StageGenerator* a, StageGenerator* b) { return a->transform().position().x < b->transform().position().x; });
    for (int side = 0; side < 3; ++side) {
        const auto& columns = store[static_cast<size_t>(side)]->object().transform.children();
        ASSERT_EQ(columns.size(), 14u);
        for (Object* tile : columns) {
            float column = tile->transform.localPosition().x;
            float expected = side == 0 ? -1 - s - column : side == 1 ? -s + column : width - s + column;
            EXPECT_FLOAT_EQ(tile->transform.position().x, expected) << "piece " << side << " column " << column;
            EXPECT_FLOAT_EQ(tile->transform.position().y, 16);
        }
    }
}

// ---- difficulty

TEST_F(PatternGeneratorTest, DifficultyIsReplacedByTheHeightUntilItReachesTheMaximum) {
    // multiplier 0.01, maximum 0.5: 0.16, 0.32, 0.48, then 0.64 (not clamped), and there it stays
    scoring().maxHeight = 1000;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        seen.push_back(generator().difficulty);
    }
    EXPECT_THAT(seen, ::testing::Pointwise(::testing::FloatEq(), std::vector<float>{0.16f, 0.32f, 0.48f, 0.64f, 0.64f, 0.64f}));
}

// ---- bad input

TEST_F(PatternGeneratorTest, AStoreWithAnEmptyImageListIsLoggedAndTheTowerGoesOn) {
    generator().stageGenerator = {&engine->module<Assets>().templ("stage_no_stores")};
    int entries = 1;
    catalogue(entries);
    generator().storePerPattern = 1;
    scoring().maxHeight = 30;  // patterns at 16 and 32, both due as stores
    frames(5);
    EXPECT_EQ(generator().generatedHeight(), 48);
    EXPECT_GE(linesContaining("\"storeMaps\" is empty, so this pattern is not built"), 1);
    EXPECT_EQ(stagesByHeight()[48].size(), 1u) << "the stage object spawned before the fault stays, empty";
}

TEST_F(PatternGeneratorTest, APatternHeightBelowOneBuildsNothing) {
    generator().patternHeight = 0;
    scoring().maxHeight = 100;
    frames(3);
    EXPECT_THAT(stagesByHeight(), IsEmpty());
    EXPECT_EQ(linesContaining("patternWidth and patternHeight must be at least 1"), 1);
}

// ---- the real tower: the sample scene carries a stand-in knight up through it

// Behind the start menu nothing fires: the real tower opens with a calm pattern, whatever the seed.
TEST(PatternOpening, TheFirstPatternHasNoFireThrower) {
    registerEngineTypes();
    registerGameTypes();
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        GameEngine engine(EngineConfig{VS_SOURCE_ASSETS, {}, seed, true});
        engine.loadSceneNow("gameplay");
        engine.frame(1.0f / 60.0f);
        int throwers = 0, ledges = 0;
        for (Object* o : engine.objects()) {
            if (o->transform.position().y >= 16) continue;
            if (o->name == "FireThrower") ++throwers;
            if (o->layer == engine.layers().named("Floor") && o->transform.position().y > 0) ++ledges;
        }
        EXPECT_EQ(throwers, 0) << "seed " << seed;
        EXPECT_GT(ledges, 8) << "seed " << seed << ": ledges to hop onto";
    }
}

// The first floors are a lesson, in its order whatever the seed: the opening, the first store,
// then each lesson pattern once, with the stores still at their heights; the tower's own patterns
// take over after the last.
TEST(PatternLesson, TheFirstFloorsAreTheLessonInOrderThenTheTowersOwnPatterns) {
    registerEngineTypes();
    registerGameTypes();
    for (uint64_t seed : {1u, 9u}) {
        SCOPED_TRACE(seed);
        GameEngine engine(EngineConfig{VS_SOURCE_ASSETS, {}, seed, true});
        engine.loadSceneNow("gameplay");
        auto* scoring = engine.find("World")->get<Scoring>();
        for (int h = 0; h <= 112; h += 4) {
            scoring->maxHeight = h;
            engine.frame(1.0f / 60.0f);
        }
        std::map<int, std::string> middle;  // the shaft's piece at each height
        for (StageGenerator* s : engine.findComponents<StageGenerator>())
            if (std::fabs(s->transform().position().x + 6.5f) < 0.01f)
                middle[static_cast<int>(s->transform().position().y)] = s->builtFrom;
        EXPECT_EQ(middle[0], "patterns/opening_1");
        EXPECT_THAT(middle[16], StartsWith("patterns/store_mid_"));
        EXPECT_EQ(middle[32], "patterns/lesson_1");
        EXPECT_EQ(middle[48], "patterns/lesson_2");
        EXPECT_EQ(middle[64], "patterns/lesson_3");
        EXPECT_THAT(middle[80], StartsWith("patterns/store_mid_"));
        EXPECT_THAT(middle[96], StartsWith("patterns/p")) << "the tower's own patterns after the lesson";
    }
}

TEST(PatternSample, ClimbsTheRealTowerWithBoundedObjectsAndNoFaults) {
    registerEngineTypes();
    registerGameTypes();
    LogCapture log;
    GameEngine engine(EngineConfig{VS_SOURCE_ASSETS, {}, 3, true});
    engine.loadSceneNow("sample_patterns");
    size_t most = 0;
    for (int frame = 0; frame < 60 * 75; ++frame) {  // 75 s at 4 m/s: 300 m, stores on the way
        engine.frame(1.0f / 60.0f);
        most = std::max(most, engine.objectCount());
    }
    auto* generator = engine.find("World")->get<PatternGenerator>();
    EXPECT_GT(generator->generatedHeight(), 300);
    EXPECT_GT(generator->difficulty, 1.0f);
    EXPECT_LT(most, 3000u) << "clean-up keeps the live objects bounded";
    for (const std::string& line : log.lines) {
        EXPECT_FALSE(line.starts_with("error:")) << line;
        for (const char* mine : {"StageGenerator", "PatternGenerator", "Tile ", "stage '", "patterns/"})
            EXPECT_EQ(line.find(mine), std::string::npos) << line;
    }
}

}  // namespace
