// The run's life cycle: the tutorial choice, pause, and restart by reloading the scene.
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class WorldTest : public GameFixture {
protected:
    nlohmann::json stored() { return nlohmann::json::parse(std::ifstream(dataDir() / "settings.json")); }
};

TEST_F(WorldTest, RetryDuringTheTutorialStoresThatItWasShown) {
    startRun(false);
    ASSERT_TRUE(shown("Tutorial"));
    ASSERT_FALSE(shown("HUD"));
    ObjectRef first(&object("World"));

    world().Retry();
    EXPECT_EQ(stored().value("tutorialShown", 0), 1);
    EXPECT_FALSE(shown("Tutorial"));
    step();
    EXPECT_FALSE(first) << "the scene was loaded again";
    step();
    EXPECT_EQ(world().tutorialShown, 1);
    EXPECT_TRUE(shown("StartMenu"));
    world().GameStart();
    EXPECT_FALSE(shown("Tutorial")) << "the second run goes straight to play";
    EXPECT_TRUE(shown("HUD"));
    EXPECT_TRUE(controller().canMove);
}

// After a retry the start menu comes back; a press of either control starts the run and, once
// the tutorial is behind the player, fires at once. A first-time player gets the tutorial instead.
TEST_F(WorldTest, EitherControlStartsTheRunFromTheMenu) {
    struct Case {
        const char* control;
        bool tutorialSeen;
    };
    for (Case c : {Case{"left", true}, Case{"right", true}, Case{"right", false}}) {
        SCOPED_TRACE(std::string(c.control) + (c.tutorialSeen ? ", tutorial seen" : ", first time"));
        engine->settings().setInt("tutorialShown", c.tutorialSeen ? 1 : 0);
        engine->loadSceneNow("gameplay");
        engine->startPending();
        settle();
        ASSERT_TRUE(shown("StartMenu"));
        hold(c.control);
        EXPECT_FALSE(shown("StartMenu"));
        EXPECT_TRUE(controller().canMove);
        EXPECT_EQ(shown("Tutorial"), !c.tutorialSeen);
        step(2);
        EXPECT_EQ(bullet().bullets, c.tutorialSeen ? bullet().maxBullets - 1 : bullet().maxBullets)
            << "the press is the first shot, but never behind the tutorial";
        letGo(c.control);
        EXPECT_FALSE(controller().pressingLeft || controller().pressingRight) << "letting go stops the fire";
        step(30);
        EXPECT_EQ(bullet().bullets, c.tutorialSeen ? bullet().maxBullets - 1 : bullet().maxBullets);
    }
}

TEST_F(WorldTest, HoldingRReloadsTheSceneOnEveryFrame) {
    startRun();
    engine->module<Input>().setKey("R", true);
    for (int frame = 0; frame < 5; ++frame) {
        ObjectRef before(&object("World"));
        step();
        EXPECT_FALSE(before) << "frame " << frame;
        EXPECT_FALSE(object("Knight").get<CharacterController2D>()->canMove) << "back at the start menu";
    }
    engine->module<Input>().setKey("R", false);
    ObjectRef last(&object("World"));
    step(3);
    EXPECT_TRUE(last) << "let go, the run stays";
}

struct PauseCase {
    const char* name;
    bool timeStill;  // the world already paused for a frame: time scale 0
    bool check;
    bool menuShown;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }  // names, not bytes, in test listings

class PauseMenu : public GameFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseMenu, ShowsUnlessAskedToCheckWhileTimeStandsStill) {
    startRun();
    step();
    if (GetParam().timeStill) {
        world().isPaused = true;
        step();
        ASSERT_EQ(engine->time().scale(), 0);
    }
    world().Pause(GetParam().check);
    EXPECT_EQ(shown("PauseMenu"), GetParam().menuShown);
    EXPECT_EQ(world().isPaused, GetParam().menuShown || GetParam().timeStill);
    step();
    EXPECT_EQ(engine->time().scale(), world().isPaused ? 0 : 1);

    world().GameStart();  // RESUME
    step();
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_EQ(engine->time().scale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, PauseMenu,
                         ::testing::Values(PauseCase{"Running", false, true, true},
                                           PauseCase{"StillAndChecked", true, true, false},
                                           PauseCase{"StillUnchecked", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
