// The outside services are modules of the game's engine: two engines share none of them, and
// an engine made after another has gone starts them afresh.
#include <gtest/gtest.h>

#include <memory>

#include "engine/RegisterEngine.h"
#include "engine/core/Settings.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/scores/PlayCenter.h"
#include "game/services/AdService.h"
#include "game/services/AdsConfig.h"
#include "game/services/ReferralService.h"
#include "tests/support/TempDir.h"

using namespace vs;

namespace {

TEST(ServiceModules, EachEngineHasItsOwnAndAFreshEngineStartsThemAfresh) {
    registerEngineTypes();
    registerGameTypes();
    test::TempDir dir("services");
    auto make = [&] {
        auto engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dir, 1, true});
        engine->settings().setString("scoreServer", "");
        return engine;
    };
    auto first = make(), second = make();
    first->loadSceneNow("gameplay");
    first->frame(1.0f / 60);  // the advertising component starts its engine's service
    first->module<ReferralService>().post({ReferralEvent::Kind::SentShareOpened, false, "bo"});
    EXPECT_EQ(first->module<AdService>().initialised(), adsBuilt());
    EXPECT_FALSE(second->module<AdService>().initialised());
    EXPECT_EQ(first->module<ReferralService>().pending(), 1u);
    EXPECT_EQ(second->module<ReferralService>().pending(), 0u);
    // The game-services platform is set up by the scene's PlayCenter, once an engine.
    ASSERT_NE(PlayCenter::Platform(*first), nullptr);
    EXPECT_EQ(PlayCenter::Platform(*second), nullptr);
    second->loadSceneNow("gameplay");
    second->frame(1.0f / 60);
    ASSERT_NE(PlayCenter::Platform(*second), nullptr);
    EXPECT_NE(PlayCenter::Platform(*second), PlayCenter::Platform(*first));

    first.reset();
    auto third = make();
    EXPECT_FALSE(third->module<AdService>().initialised());
    EXPECT_EQ(third->module<ReferralService>().pending(), 0u);
    EXPECT_EQ(PlayCenter::Platform(*third), nullptr);
}

}  // namespace
