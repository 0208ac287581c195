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

// Loses a run in three ways, by bullets, hearts or a clean-up zone, and reads the reason and its
// advice from the lose screen's text. Each helper brings about one loss and steps long enough for
// the screen to follow, so the tests can run them singly or one after another.
class LoseScreenReason : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        settle();
        // With no enemies left, none can cost the knight a heart and supply a reason of its own.
        for (Object* enemy : engine->findAllWithTag("Enemy")) engine->destroy(enemy);
        step();
    }
    std::string reason() { return object("World").get<Ui>()->LoseReasonText->text; }
    std::string detail() { return object("World").get<Ui>()->LoseReasonDetail->text; }
    // Rounds because the division can land just under a whole number, and a plain cast would then
    // drop a frame. With frames of 1/60 s, 1.6 s is 96 steps.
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

TEST_F(LoseScreenReason, TheFirstReasonStays) {
    lastHeartGoes();
    ASSERT_TRUE(bullet().lost);
    fallBehind();
    EXPECT_EQ(reason(), "Out of hearts");
}

}  // namespace
