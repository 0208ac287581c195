// The replay window's badge: in every screen a replay can show, it covers none of the game's own UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ReplayBadge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class ReplayBadgeTest : public GameFixture {
protected:
    static constexpr Vec2 kScreen{1080, 1920};
    static bool overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    static bool inside(const Object& o, const Object& root) {
        for (const Object* p = &o; p; p = p->transform.parent())
            if (p == &root) return true;
        return false;
    }
    // What the badge covers of the shown UI; a backdrop filling the whole canvas is no one's text.
    std::vector<std::string> covered(const Object& badge) {
        std::vector<std::string> out;
        std::vector<Rect> plates;
        for (Widget* w : engine->findComponent<Canvas>()->widgets())
            if (inside(w->object(), badge)) plates.push_back(w->screenRect(kScreen));
        for (Widget* w : engine->findComponent<Canvas>()->widgets()) {
            if (inside(w->object(), badge) || !w->object().active()) continue;
            if (w->size.x >= 1080 && w->size.y >= 1920) continue;
            for (const Rect& p : plates)
                if (overlap(p, w->screenRect(kScreen))) {
                    out.push_back(w->object().name);
                    break;
                }
        }
        return out;
    }
};

TEST_F(ReplayBadgeTest, TheBadgeCoversNothingOfTheGameInAnyScreen) {
    for (const char* scene : {"gameplay", "shaft", "jetpack"}) {
        for (const char* screen : {"start menu", "tutorial", "climb", "pause menu", "lose screen"}) {
            const std::string at = std::string(scene) + ", " + screen;
            engine->settings().setInt("tutorialShown", std::string(screen) == "tutorial" ? 0 : 1);
            engine->loadSceneNow(scene);
            engine->startPending();
            step();
            if (std::string(screen) != "start menu") world().GameStart();
            step(3);
            if (std::string(screen) == "pause menu") world().Pause(false);
            if (std::string(screen) == "lose screen") bullet().Lose();
            step(100);  // the ad banner is in by now (1.5 s), where the game has one
            Object* badge = addReplayBadge(*engine);
            ASSERT_TRUE(badge) << at;
            step();
            EXPECT_EQ(covered(*badge), std::vector<std::string>{}) << at;
            ASSERT_TRUE(engine->find("ReplayCloseButton")) << at << ": the X to leave shows";
        }
    }
}

// At the replay's end the lose screen stays for a moment: its RETRY and SHARE are the recorded
// run's, which the viewer cannot press, so they leave the picture; the badge's X stays.
TEST_F(ReplayBadgeTest, AtTheEndTheGamesButtonsGoAndTheBadgeSaysSo) {
    startRun();
    step(3);
    bullet().Lose();
    step(30);
    ASSERT_TRUE(shown("LoseRetryButton"));
    Object* badge = addReplayBadge(*engine);
    ASSERT_TRUE(badge);
    showReplayOver(*engine);
    step();
    std::vector<std::string> buttons;  // the badge's own are the viewer's
    for (Button* b : engine->findComponents<Button>())
        if (b->object().active() && !inside(b->object(), *badge)) buttons.push_back(b->object().name);
    EXPECT_EQ(buttons, std::vector<std::string>{});
    EXPECT_TRUE(shown("ReplayCloseButton"));
    EXPECT_TRUE(shown("LoseScreen")) << "the run's height and best still show";
    EXPECT_EQ(engine->find("ReplayPlate")->transform.children().front()->get<Text>()->text, "replay over");
}

}  // namespace
