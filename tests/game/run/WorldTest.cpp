// The run's life cycle: the tutorial choice, pause, and restart by reloading the scene.
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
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

// Held for hundreds of frames, R reloads the scene each time and what the engine keeps stays
// the size of one scene: a headless run draws nothing, so nothing else tidies its lists.
TEST_F(WorldTest, ReloadingEveryFrameKeepsTheEnginesListsTheSizeOfOneScene) {
    startRun();
    engine->module<Input>().setKey("R", true);
    step(5);
    const size_t objects = engine->objectCount();
    const DrawList& drawList = engine->module<DrawList>();
    for (int frame = 0; frame < 400; ++frame) {
        step();
        ASSERT_LE(drawList.capacityUsed(), 2 * drawList.size() + 64) << "after " << frame << " reloads";
    }
    EXPECT_EQ(engine->objectCount(), objects);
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

namespace {

// The start menu's words sit inside the shaft with a margin, at any window size: the canvas
// scales with the picture, and the shaft between the walls is 12 of its 14.06 units.
TEST_F(WorldTest, TheStartMenusWordsFitInsideTheShaft) {
    engine->loadSceneNow("gameplay");
    engine->startPending();
    const float shaftHalf = 6.0f * 1080.0f / (25.0f * 9 / 16);
    for (const char* name : {"TitleShadow", "Subtitle", "StartButton"}) {
        Object& o = object(name);
        const Widget* w = o.get<Widget>();
        ASSERT_TRUE(w) << name;
        const float reach = std::fabs(o.transform.localPosition().x) + w->size.x / 2;
        EXPECT_LE(reach, shaftHalf - 20) << name << " reaches " << reach;
    }
    for (Object* o : object("StartMenu").transform.children()) {
        if (const Text* t = o->get<Text>()) {
            const float reach = std::fabs(o->transform.localPosition().x) + t->size.x / 2;
            if (std::fabs(o->transform.localPosition().x) < 1) {  // the lines across the middle
                EXPECT_LE(reach, shaftHalf - 20) << o->name;
                EXPECT_TRUE(t->shrinkToFit) << o->name << " never spills out of its box";
            }
        }
    }
}

}  // namespace

namespace {

// The start menu's two controls are free to tap: no button or caption lies under them.
TEST_F(WorldTest, TheStartControlsCoverNoOtherWidgetOfTheMenu) {
    for (const char* scene : {"gameplay", "shaft"}) {
        engine->loadSceneNow(scene);
        engine->startPending();
        auto rectOf = [](Object& o) {
            const Widget& w = *o.get<Widget>();
            Vec3 p = o.transform.localPosition();
            return Rect{p.x - w.size.x / 2, p.y - w.size.y / 2, w.size.x, w.size.y};
        };
        for (const char* control : {"StartLeft", "StartRight"}) {
            Rect c = rectOf(object(control));
            for (Object* o : object("StartMenu").transform.children()) {
                if (o->name == control || o->name.starts_with("Start") || !o->get<Widget>()) continue;
                Rect r = rectOf(*o);
                bool overlap = r.x < c.x + c.w && c.x < r.x + r.w && r.y < c.y + c.h && c.y < r.y + r.h;
                EXPECT_FALSE(overlap) << scene << ": " << control << " covers " << o->name;
            }
        }
    }
}

}  // namespace
