// A raced ghost: it keeps pace with the live run step for step, is drawn and never touches the
// world, shows its name and height, and the settings' Ghosts row hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/ghost/Ghost.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/run/WorldLabel.h"
#include "game/scores/HeightMarker.h"
#include "tests/game/GameFixture.h"

namespace vs::test {
namespace {

class GhostTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addGameModules(*engine);
        engine->settings().setInt("tutorialShown", 1);
    }
    // A ghost that climbs straight up a unit a step, from (3, 0).
    static std::shared_ptr<const GhostTrack> climber() {
        auto t = std::make_shared<GhostTrack>();
        t->name = "Ada";
        t->height = 12;
        for (int i = 0; i < 600; ++i)
            t->samples.push_back({GhostTrack::quantize(3), GhostTrack::quantize(static_cast<float>(i)), false, 0});
        return t;
    }
    Object& ghost() { return object("Ghost"); }
    // Whether the ghost's label is asked to hide (the HUD it sits on shows only during a climb).
    bool labelHidden() {
        Object* root = ghost().get<WorldLabel>()->shown.get();
        return !root || root->get<WorldAnchor>()->hidden;
    }
};

TEST_F(GhostTest, KeepsPaceWithTheRunAndTouchesNothing) {
    engine->module<GhostRace>().race("raced", climber());
    engine->loadSceneNow("gameplay");
    step(3);
    EXPECT_FLOAT_EQ(ghost().transform.position().y, 0.0f) << "before the run starts it waits at its start";
    EXPECT_FALSE(ghost().get<RigidBody>());
    EXPECT_TRUE(ghost().getInChildren<Collider>().empty());
    world().GameStart();
    step(60);  // a second: 50 steps
    uint32_t steps = engine->module<GhostTrackRecorder>().stepsSinceStart();
    EXPECT_GE(steps, 49u);
    EXPECT_NEAR(ghost().transform.position().y, static_cast<float>(steps) - 2 + engine->time().stepAlpha(), 0.02f)
        << "drawn between the same two steps as the live knight";
    EXPECT_FLOAT_EQ(ghost().transform.position().x, 3.0f);
    const SpriteRenderer* sprite = ghost().get<SpriteRenderer>();
    EXPECT_LT(sprite->color.a, 0.6f) << "translucent";
    EXPECT_GT(sprite->color.a, 0.2f);
    EXPECT_EQ(ghost().get<WorldLabel>()->text, "Ada 12m");
    EXPECT_FALSE(labelHidden());

    // Where the ghost's run ended, a marker across the tower: climbing past it beats the ghost.
    Object& marker = object("GhostMarker");
    EXPECT_FLOAT_EQ(marker.transform.position().y, 13.0f);
    EXPECT_EQ(marker.get<WorldLabel>()->text, "Ada 12 m");
    knight().transform.setPosition({0, 13.5f, 0});
    step();
    EXPECT_TRUE(marker.get<HeightMarker>()->passed);
    EXPECT_EQ(marker.get<WorldLabel>()->text, "You beat Ada!");
}

TEST_F(GhostTest, AtTheTopOfItsClimbItsLabelLeavesTheMarkersAlone) {
    // Up a unit a step to 12.4 m and held there: its peak, a little under its marker's line.
    auto t = std::make_shared<GhostTrack>();
    t->name = "Ada";
    t->height = 12;
    for (int i = 0; i < 200; ++i)
        t->samples.push_back({0, GhostTrack::quantize(std::min(static_cast<float>(i) * 0.2f, 12.4f)), false, 0});
    engine->module<GhostRace>().race("raced", t);
    engine->loadSceneNow("gameplay");
    step(3);
    world().GameStart();
    step(30);
    ASSERT_LT(ghost().transform.position().y, 11.0f);
    EXPECT_FALSE(labelHidden()) << "on its way up it shows who it is";
    step(60);
    ASSERT_NEAR(ghost().transform.position().y, 12.4f, 0.01f);
    EXPECT_TRUE(labelHidden()) << "the marker just above says the same";
    EXPECT_EQ(object("GhostMarker").get<WorldLabel>()->text, "Ada 12 m");
}

TEST_F(GhostTest, TheGhostsRowHidesThemAndShowsThemAgain) {
    engine->module<GhostRace>().race("raced", climber());
    engine->loadSceneNow("gameplay");
    step(3);
    world().GameStart();
    step(3);
    float shownAlpha = ghost().get<SpriteRenderer>()->color.a;
    world().Pause(false);
    step();
    ASSERT_TRUE(UiInput::clickButton(*engine, "PauseSettingsButton"));
    step();
    ASSERT_TRUE(UiInput::clickButton(*engine, "GhostsToggle"));
    step(2);
    EXPECT_EQ(engine->settings().getInt("ghosts", 1), 0);
    EXPECT_EQ(ghost().get<SpriteRenderer>()->color.a, 0.0f);
    EXPECT_TRUE(labelHidden());
    ASSERT_TRUE(UiInput::clickButton(*engine, "GhostsToggle"));
    step(2);
    EXPECT_EQ(ghost().get<SpriteRenderer>()->color.a, shownAlpha);
    EXPECT_FALSE(labelHidden());

    // Off before the climb loads: the new climb's ghost starts hidden.
    engine->settings().setInt("ghosts", 0);
    world().Retry();
    step(3);
    EXPECT_EQ(ghost().get<SpriteRenderer>()->color.a, 0.0f);
}

}  // namespace
}  // namespace vs::test
