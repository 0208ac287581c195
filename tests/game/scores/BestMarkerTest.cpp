// The best where it matters: each mode's start menu says its best, a marker stands at that
// height in the tower, and climbing past it is a moment (the marker's sound and flash, "New
// best!", the picture flashing) that comes once. With no best yet there is nothing to show.
#include <ostream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/run/WorldLabel.h"
#include "game/scores/BestMarker.h"
#include "game/scores/HeightMarker.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Checks, in the game's own scenes, what a stored best puts on the start menu and in the tower.
// The best is written to the settings first, then load() brings up the scene and runs one frame,
// after which the tests read the menu text and the marker that BestMarker holds. The rows compare
// a mode with a best to one without; the last test moves the knight past the marker and counts how
// often its event fires.
struct Stored {
    const char* name;
    const char* scene;
    int towerBest, shaftBest;
    const char* menu;  // what the start menu says
    int markerY;       // 0: no marker
};
void PrintTo(const Stored& row, std::ostream* os) { *os << row.name; }

class BestOnShow : public GameFixture, public ::testing::WithParamInterface<Stored> {
protected:
    void load(const char* scene) {
        engine->settings().setInt("tutorialShown", 1);
        engine->loadSceneNow(scene);
        engine->startPending();
        step();
    }
    BestMarker& best() { return *object("World").get<BestMarker>(); }
    // Null when nothing was placed, and also when the placed object carries no HeightMarker.
    HeightMarker* marker() {
        Object* m = best().placed.get();
        return m ? m->get<HeightMarker>() : nullptr;
    }
};

TEST_P(BestOnShow, TheMenuSaysTheModesBestAndTheTowerMarksIt) {
    const Stored& row = GetParam();
    // A zero in the row leaves the setting absent instead of storing a 0, so the row without a
    // best runs as on a first start.
    if (row.towerBest) engine->settings().setInt("meters", row.towerBest);
    if (row.shaftBest) engine->settings().setInt("shaftMeters", row.shaftBest);
    load(row.scene);
    EXPECT_EQ(object("BestText").get<Text>()->text, row.menu);
    if (!row.markerY) {
        EXPECT_EQ(marker(), nullptr) << "nothing to mark";
        return;
    }
    ASSERT_NE(marker(), nullptr);
    EXPECT_FLOAT_EQ(marker()->transform().position().y, static_cast<float>(row.markerY))
        << "where the knight's height first reads one metre more";
    EXPECT_EQ(marker()->object().get<WorldLabel>()->text, row.menu);
}

// Heights count in whole metres, so a best of 65 is first passed at 66, and 12 at 13. The middle
// row stores a shaft best only, and the tower must not borrow it.
INSTANTIATE_TEST_SUITE_P(Rows, BestOnShow,
                         ::testing::Values(Stored{"TowerBest", "gameplay", 65, 12, "Best 65 m", 66},
                                           Stored{"NoBestYet", "gameplay", 0, 12, "", 0},
                                           Stored{"TheShaftsOwn", "shaft", 65, 12, "Best 12 m", 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BestOnShow, ClimbingPastItIsAMomentThatComesOnce) {
    engine->settings().setInt("meters", 8);
    load("gameplay");
    world().GameStart();
    HeightMarker& m = *marker();
    int moments = 0;
    m.OnPassed.add([&] { ++moments; });
    // The velocity is zeroed so that speed left from an earlier move does not carry the knight
    // away from y during the step.
    auto putAt = [&](float y) {
        knight().transform.setPosition({0, y, 0});
        body().setVelocity({0, 0});
        step();
    };
    // With a best of 8, a height of 8.6 still reads 8 and only equals it; 9.1 reads 9 and passes
    // it.
    putAt(8.6f);
    EXPECT_FALSE(m.passed) << "level with the best is not past it";
    EXPECT_FALSE(shown("BestFlash"));
    putAt(9.1f);
    EXPECT_TRUE(m.passed);
    EXPECT_EQ(moments, 1);
    EXPECT_EQ(m.object().get<WorldLabel>()->text, "New best!");
    EXPECT_TRUE(m.source->isPlaying()) << "with its sound";
    EXPECT_TRUE(shown("BestFlash")) << "and the picture flashes";
    step(60);
    EXPECT_FALSE(shown("BestFlash")) << "for a moment only";
    // Falls back below the marker and passes it a second time in the same run; the count must stay
    // at 1.
    putAt(4);
    putAt(9.5f);
    EXPECT_EQ(moments, 1) << "once a run";
}

}  // namespace
