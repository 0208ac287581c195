// The shaft keeps a best height of its own: the tower's "meters" is neither read nor written there.
#include <fstream>

#include <nlohmann/json.hpp>

#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Loads the shaft and tower scenes in turn over one settings store and checks that a best saved in
// one leaves the other's alone. Loading a scene fills highscore from the settings and SaveScore
// writes it to settings.json, so each stored value is checked after a save or a fresh load.
class ShaftBest : public GameFixture {
protected:
    Scoring& scoring(const char* scene) {
        engine->loadSceneNow(scene);
        engine->startPending();
        return *object("World").get<Scoring>();
    }
    nlohmann::json stored() { return nlohmann::json::parse(std::ifstream(dataDir() / "settings.json")); }
};

TEST_F(ShaftBest, EachModeReadsAndSavesItsOwnKey) {
    engine->settings().setInt("meters", 50);
    EXPECT_EQ(scoring("shaft").highscore, 0) << "no shaft best yet";
    Scoring& shaft = scoring("shaft");
    shaft.highscore = 7;
    shaft.SaveScore();
    // The -1 default makes a missing key fail the check.
    EXPECT_EQ(stored().value("shaftMeters", -1), 7);
    EXPECT_EQ(stored().value("meters", -1), 50) << "the tower's best is left as it was";

    Scoring& tower = scoring("gameplay");
    EXPECT_EQ(tower.highscore, 50);
    tower.highscore = 60;
    tower.SaveScore();
    EXPECT_EQ(scoring("shaft").highscore, 7);
    EXPECT_EQ(stored().value("meters", -1), 60);
}

}  // namespace
