// The daily climb's tower: the same for everyone that day whatever their seed, shots or retries,
// a new one when the day changes, and the day a run counts for is the day its climb began.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "app/Runner.h"
#include "game/GameModules.h"
#include "game/daily/TowerChoice.h"
#include "game/level/Tile.h"
#include "game/scores/Scoring.h"
#include "game/services/Recorder.h"
#include "tests/game/GameFixture.h"

namespace vs::test {
namespace {

using Tower = std::set<std::tuple<std::string, int, int>>;

class DailyTowerTest : public GameFixture {
protected:
    // A fresh engine with this seed, ready for daily climbs.
    void restart(uint64_t seed) {
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir(), seed, true});
        engine->settings().setString("scoreServer", "");
        addGameModules(*engine);
    }
    TowerChoice& choice() { return engine->module<TowerChoice>(); }
    // The tower's tiles up to 120 m, as generation builds them while the climb's height rises.
    Tower towerTo120() {
        Scoring& scoring = *object("World").get<Scoring>();
        for (int h = 0; h <= 120; h += 4) {
            scoring.maxHeight = std::max(scoring.maxHeight, h);
            step();
        }
        Tower tiles;
        for (Object* o : engine->objects())
            if (o->get<Tile>() && o->transform.position().y > 4)
                tiles.insert({o->name, static_cast<int>(std::lround(o->transform.position().x * 2)),
                              static_cast<int>(std::lround(o->transform.position().y * 2))});
        return tiles;
    }
    // Shots, shakes and their random draws before the tower above is built.
    void shoot(const char* control, int frames) {
        hold(control);
        step(frames);
        letGo(control);
    }
    const daily::Day leapDay = *daily::parseDay("2024-02-29");
};

TEST_F(DailyTowerTest, TheDaysTowerIsTheSameWhateverTheSeedAndTheShots) {
    restart(3);
    choice().playDaily(leapDay);
    startRun();
    Tower quiet = towerTo120();
    ASSERT_GT(quiet.size(), 100u);

    restart(977);
    choice().playDaily(leapDay);
    startRun();
    shoot("right", 40);
    shoot("left", 25);
    EXPECT_EQ(towerTo120(), quiet) << "another seed and other shots climbed another tower on the same day";

    world().Retry();
    step(2);
    EXPECT_EQ(towerTo120(), quiet) << "a retry is the same day's tower again";

    restart(3);
    choice().playDaily(daily::Day{leapDay.number + 1});
    startRun();
    EXPECT_NE(towerTo120(), quiet) << "the next day has a tower of its own";

    restart(3);
    startRun();
    Tower fresh = towerTo120();
    world().Retry();
    step(2);
    EXPECT_NE(towerTo120(), fresh) << "outside the daily climb each climb is a new tower";
}

TEST_F(DailyTowerTest, ARunCountsForTheDayItsClimbBeganOn) {
    restart(5);
    engine->module<Recorder>().attach(60);
    int64_t now = daily::dayEnd(leapDay) - 1;  // 23:59:59 UTC on 29 February
    choice().clock = [&] { return now; };
    choice().playDaily();  // today's, whichever day that is at each climb
    startRun();
    EXPECT_EQ(choice().day(), leapDay);
    EXPECT_EQ(engine->module<Recorder>().tape().daily, "2024-02-29");
    ASSERT_TRUE(engine->module<Recorder>().tape().tower.has_value());
    EXPECT_EQ(engine->module<Recorder>().tape().tower->a, TowerChoice::towerOf(leapDay).a);
    Tower beforeMidnight = towerTo120();

    now += 2;  // midnight passes mid-climb: the climb stays the day it began on
    step(10);
    EXPECT_EQ(choice().day(), leapDay);
    EXPECT_EQ(engine->module<Recorder>().tape().daily, "2024-02-29");

    world().Retry();  // the next climb begins on 1 March: its tower and its day
    step(2);
    EXPECT_EQ(daily::toText(*choice().day()), "2024-03-01");
    EXPECT_EQ(engine->module<Recorder>().tape().daily, "2024-03-01");
    EXPECT_NE(towerTo120(), beforeMidnight);
}

TEST_F(DailyTowerTest, AnOldDayIsItsTowerWithTheDayOver) {
    restart(5);
    choice().clock = [&] { return daily::dayStart(leapDay) + 3600; };
    choice().playDaily(daily::Day{leapDay.number - 3});
    startRun();
    EXPECT_TRUE(choice().dayOver());
    choice().playDaily(leapDay);
    world().Retry();
    step(2);
    EXPECT_FALSE(choice().dayOver());
}

}  // namespace
}  // namespace vs::test
