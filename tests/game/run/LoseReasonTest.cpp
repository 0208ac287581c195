// The lose screen says why the run ended, in the game's words, and the first reason is the one
// that stays when a second follows.
#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/combat/Destructor.h"
#include "game/combat/Hearts.h"
#include "game/run/Ui.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class LoseScreenReason : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        freshRun();
    }
    // The scene loaded again on the same install (its settings kept), enemies out of the way.
    void freshRun() {
        startRun();
        settle();
        for (Object* enemy : engine->findAllWithTag("Enemy")) engine->destroy(enemy);
        step();
    }
    std::string reason() { return object("World").get<Ui>()->LoseReasonText->text; }
    std::string detail() { return object("World").get<Ui>()->LoseReasonDetail->text; }
    void wait(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

    void runDry() {
        bullet().bullets = 0;
        wait(1.6f);
    }
    void lastHeartGoes() {
        Hearts& hearts = *knight().get<Hearts>();
        hearts.currentHearts = 1;
        Object& slime = engine->create("Slime");
        slime.tag = "Enemy";
        slime.transform.setPosition({40, 40, 0});
        slime.add<BoxCollider>().isTrigger = true;
        engine->created(slime);
        // The contact is handed over directly, so the slime can stand far off at (40, 40) and no
        // physics overlap is needed.
        hearts.onTriggerEnter(*slime.get<Collider>());
        wait(0.6f);
    }
    void fallBehind() {
        Object& pit = engine->create("Pit");
        pit.layer = 14;  // the clean-up zones' layer
        // Here the overlap is real: the zone is laid over the knight and the physics has to find
        // it in the frames that follow.
        pit.transform.setPosition(knightAt());
        pit.add<BoxCollider>().isTrigger = true;
        pit.get<BoxCollider>()->size = {3, 3};
        pit.add<Destructor>();
        engine->created(pit);
        step(3);
    }
};

TEST_F(LoseScreenReason, EachWayToLoseSaysItsOwn) {
    struct Case {
        const char* said;
        void (LoseScreenReason::*lose)();
    };
    for (Case c : {Case{"Out of bullets", &LoseScreenReason::runDry}, Case{"Out of hearts", &LoseScreenReason::lastHeartGoes},
                   Case{"Fell behind", &LoseScreenReason::fallBehind}}) {
        SCOPED_TRACE(c.said);
        // The framework has already run this once before the test body; running it again gives
        // each case a newly started run with no reason showing.
        SetUp();
        EXPECT_EQ(reason(), "") << "nothing said before the run is lost";
        (this->*c.lose)();
        ASSERT_TRUE(bullet().lost);
        ASSERT_TRUE(shown("LoseScreen"));
        EXPECT_EQ(reason(), c.said);
        EXPECT_FALSE(detail().empty()) << "and a line on what to do about it";
    }
}

// The first "Out of bullets" of an install tells where bullets come from; later ones, and other
// reasons, keep their short line. A new install (settings without the mark) is told again.
TEST_F(LoseScreenReason, TheFirstOutOfBulletsOfAnInstallTellsWhereBulletsComeFrom) {
    runDry();
    ASSERT_EQ(reason(), "Out of bullets");
    const std::string first = detail();
    EXPECT_NE(first.find("kills and shops"), std::string::npos) << first;
    EXPECT_EQ(engine->settings().getInt("loseExplained.0"), 1);
    freshRun();
    runDry();
    EXPECT_EQ(reason(), "Out of bullets");
    EXPECT_EQ(detail(), object("World").get<Ui>()->loseReasonDetails[0]) << "told once per install";
    freshRun();
    lastHeartGoes();
    EXPECT_EQ(detail(), object("World").get<Ui>()->loseReasonDetails[1]) << "the hearts have nothing more to say";
}

TEST_F(LoseScreenReason, TheFirstReasonStays) {
    lastHeartGoes();
    ASSERT_TRUE(bullet().lost);
    fallBehind();
    EXPECT_EQ(reason(), "Out of hearts");
}

}  // namespace
