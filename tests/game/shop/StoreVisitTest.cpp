// A store visit: the landing walks the knight in, the entrance holds him and turns the camera,
// the offer opens a moment later, and leaving gives back a heart and a full gun.
#include <ostream>
#include <string>
#include <vector>

#include "game/shop/ShopSign.h"
#include "tests/game/shop/ShopFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Drives a store visit through trigger touches and simulated time, then checks the state left on
// the knight, camera, gun, hearts, offer panel and sign. Tests begin a visit with enter(), which
// touches the fixture's entrance. Those that need a finished visit go through browseAndConfirm(),
// which outlasts the offer delay, insists that the panel is up and then confirms a power-up. The
// table-driven suites derive from the same class, so each row gets a fresh fixture. Objects
// assembled by hand are passed to engine->created before they are touched or searched from.
class StoreVisit : public ShopFixture {
protected:
    Object& entrance() { return object("Entrance"); }
    void enter() { touch(entrance()); }
    // Through the wait and the offer, confirming the power-up of this id.
    void browseAndConfirm(int id) {
        enter();
        // The delay is read from the store, so this helper follows a change to it; the extra 0.1 s
        // carries the clock past the boundary.
        wait(store().offerDelay + 0.1f);
        // A fatal assertion leaves only this helper, not the test that called it: without a panel
        // the confirmation is skipped and the caller's own checks still run.
        ASSERT_TRUE(panelShown());
        handler().ConfirmPowerUp(id);
    }
};

// walk also selects the kind of row: nonzero expects the scripted walk, 0 expects both landings
// left in place.
struct Landing {
    const char* name;
    const char* tag;
    float walk;  // the knight's sideways speed afterwards; 0: the touch is ignored
};
void PrintTo(const Landing& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class StoreLandingTouch : public StoreVisit, public ::testing::WithParamInterface<Landing> {};

TEST_P(StoreLandingTouch, WalksTheKnightSidewaysAndRemovesBothLandings) {
    const Landing& row = GetParam();
    // The vertical 3 is there to be found again: the walk must combine it with the row's sideways
    // speed, giving (2, 3) for Right and (-2, 3) for Left.
    body().setVelocity({0, 3});
    // The scene's own object with this tag is used if there is one; otherwise a trigger is made,
    // so a row does not depend on what the scene holds.
    Object& touched = engine->findWithTag(row.tag) ? *engine->findWithTag(row.tag) : trigger(row.tag, {40, 40, 0});
    // Calling the handler directly needs no overlap with the knight, and lets the controller be
    // checked before any step runs.
    knight().get<StoreLanding>()->onTriggerEnter(*touched.get<Collider>());
    if (row.walk == 0) {
        EXPECT_TRUE(controller().canMove);
        // The step gives a queued removal time to happen, so the two checks below cannot pass
        // merely by looking too early.
        step();
        EXPECT_NE(engine->findWithTag("StoreLandingRight"), nullptr);
        EXPECT_NE(engine->findWithTag("StoreLandingLeft"), nullptr);
        return;
    }
    EXPECT_FALSE(controller().canMove);
    EXPECT_EQ(controller().staticVelocity, (Vec2{row.walk, 3})) << "the vertical speed he had";
    step(5);
    EXPECT_EQ(engine->findWithTag("StoreLandingRight"), nullptr);
    EXPECT_EQ(engine->findWithTag("StoreLandingLeft"), nullptr);
    EXPECT_FLOAT_EQ(body().velocity().x, row.walk);
    hold("right");
    step(10);
    EXPECT_FLOAT_EQ(body().velocity().x, row.walk) << "the controls do nothing while he walks in";
    // A full gun is the second proof that input is ignored: with control, a held direction spends
    // bullets, as AfterLeavingTheKnightFliesAgain shows.
    EXPECT_EQ(bullet().bullets, bullet().maxBullets);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreLandingTouch,
                         ::testing::Values(Landing{"Right", "StoreLandingRight", 2}, Landing{"Left", "StoreLandingLeft", -2},
                                           Landing{"Entrance", "PortalEntrance", 0}, Landing{"Enemy", "Enemy", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreVisit, TheEntranceHoldsTheKnightAndTurnsTheCameraOntoTheStore) {
    knight().transform.setPosition({10, 4.5f, 0.3f});
    body().setVelocity({2, -1});
    // No control and a sideways walk are what a landing leaves behind; the entrance must stop the
    // walk without handing control back.
    controller().canMove = false;
    controller().staticVelocity = {2, 0};
    enter();
    EXPECT_TRUE(store().isBrowsingStore);
    EXPECT_TRUE(entrance().get<PortalEntrance>()->hasEntered);
    EXPECT_EQ(knightAt(), (Vec3{9, 4.5f, 0})) << "one unit toward the shaft's middle, z 0";
    EXPECT_EQ(controller().staticVelocity, (Vec2{0, 0}));
    EXPECT_FALSE(controller().canMove);
    EXPECT_EQ(camera().off_Target.get(), &object("RightStore"));
    EXPECT_FLOAT_EQ(camera().m_XOffset, 6.5f) << "half of storeWidth 14 less one";
    // The offset is set at the touch, but the rig's position is compared only after sixty steps,
    // and within 0.2.
    step(60);
    EXPECT_EQ(body().velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(object("CameraRig").transform.position().x, 14, 0.2f) << "the store piece at 7.5 plus 6.5";
}

struct CameraSide {
    const char* name;
    float storeX;
    float offset;
};
void PrintTo(const CameraSide& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class StoreCameraSide : public StoreVisit, public ::testing::WithParamInterface<CameraSide> {};

TEST_P(StoreCameraSide, ShiftsTowardTheStoresOwnSide) {
    Object& piece = storePiece("Piece", {GetParam().storeX, 20, 0});
    // The trigger is a child of the piece, two units to its right, and the piece's x decides the
    // side: in JustLeft the trigger lies at 1.99, yet the offset must be -6.5.
    touch(trigger("PortalEntrance", {GetParam().storeX + 2, 21, 0}, &piece));
    EXPECT_FLOAT_EQ(camera().m_XOffset, GetParam().offset);
}

// The rows bracket the switch of sign: -0.01 already gives -6.5, while exactly 0 counts as the
// right side. Distance from the middle does not change the size of the offset.
INSTANTIATE_TEST_SUITE_P(Rows, StoreCameraSide,
                         ::testing::Values(CameraSide{"Left", -7.5f, -6.5f}, CameraSide{"JustLeft", -0.01f, -6.5f},
                                           CameraSide{"Middle", 0, 6.5f}, CameraSide{"Right", 7.5f, 6.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreVisit, TheOfferOpensOneAndAHalfSecondsAfterTheEntry) {
    enter();
    // Literal times pin the delay itself, unlike the waits built on offerDelay: closed at 1.4 s,
    // open by 1.4 + 0.15 = 1.55 s.
    wait(1.4f);
    EXPECT_FALSE(panelShown());
    wait(0.15f);
    EXPECT_TRUE(panelShown());
}

TEST_F(StoreVisit, AnEntranceWorksOnceAndIsIgnoredWhileAnotherVisitIsBrowsing) {
    // The second store is on the opposite side, so its visit differs from the first in both camera
    // target and sign of offset.
    Object& otherStore = storePiece("LeftStore", {-7.5f, 30, 0});
    Object& other = trigger("PortalEntrance", {-9, 31, 0}, &otherStore);
    enter();
    touch(other);
    EXPECT_FALSE(other.get<PortalEntrance>()->hasEntered) << "ignored while browsing, still available";
    EXPECT_EQ(camera().off_Target.get(), &object("RightStore"));

    wait(store().offerDelay + 0.1f);
    handler().ConfirmPowerUp(handler().powerUps[0].id);
    ASSERT_FALSE(store().isBrowsingStore);
    // Tried only now that browsing is over: earlier, the browsing state alone would have turned
    // the touch away and the used mark would have gone untested.
    touch(entrance());
    EXPECT_FALSE(store().isBrowsingStore) << "a used entrance does nothing";

    touch(other);
    EXPECT_TRUE(store().isBrowsingStore);
    EXPECT_EQ(camera().off_Target.get(), &otherStore);
    EXPECT_FLOAT_EQ(camera().m_XOffset, -6.5f);
}

// Each entrance lacks one thing: loose has the component but no parent store, bare has the parent
// and the tag but no PortalEntrance.
TEST_F(StoreVisit, AnEntranceWithoutParentOrComponentIsIgnoredWithAWarning) {
    Object& loose = trigger("PortalEntrance", {0, 30, 0});
    Object& bare = engine->create("Bare", &object("RightStore"));
    bare.tag = "PortalEntrance";
    bare.add<BoxCollider>().isTrigger = true;
    engine->created(bare);
    // Capturing starts after the setup, so the count of 2 below means one warning for each touch.
    LogCapture log;
    touch(loose);
    touch(bare);
    EXPECT_FALSE(store().isBrowsingStore);
    EXPECT_EQ(log.countStartingWith("warning: PlayerStore: the entrance"), 2);
}

// The heart gained is capped at three: 1 becomes 2, 2 becomes 3, and 3 stays 3.
struct Leaving {
    const char* name;
    int heartsBefore;
    int heartsAfter;
};
void PrintTo(const Leaving& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class StoreLeaving : public StoreVisit, public ::testing::WithParamInterface<Leaving> {};

TEST_P(StoreLeaving, GivesOneHeartAndAFullGunWithTheMaximumJustRaised) {
    hearts().currentHearts = GetParam().heartsBefore;
    bullet().bullets = 3;
    catalogue({0});
    browseAndConfirm(0);
    EXPECT_EQ(hearts().currentHearts, GetParam().heartsAfter);
    EXPECT_EQ(bullet().maxBullets, 12);
    // The refill has to use the raised maximum; filling the gun before the raise would stop at the
    // old one and leave it short of 12.
    EXPECT_EQ(bullet().bullets, 12);
    EXPECT_FALSE(store().isBrowsingStore);
    EXPECT_TRUE(controller().canMove);
    EXPECT_EQ(camera().m_Target.get(), &knight());
    // The store view consists of a target piece and a sideways offset, and leaving must clear both
    // as well as follow the knight again.
    EXPECT_EQ(camera().off_Target.get(), nullptr);
    EXPECT_EQ(camera().m_XOffset, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreLeaving,
                         ::testing::Values(Leaving{"OneHeart", 1, 2}, Leaving{"TwoHearts", 2, 3}, Leaving{"Full", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreVisit, AfterLeavingTheKnightFliesAgain) {
    browseAndConfirm(handler().powerUps[0].id);
    step();
    float before = knightAt().y;
    hold("left");
    step(20);
    EXPECT_GT(knightAt().y, before + 0.5f);
    // Bullets spent together with height gained show that he rose by firing, not by some leftover
    // motion.
    EXPECT_LT(bullet().bullets, bullet().maxBullets);
}

// The room is off the picture once the camera turns back: its doorway is wall after the visit.
TEST_F(StoreVisit, AUsedDoorwayIsShutBehindHim) {
    browseAndConfirm(handler().powerUps[0].id);
    step();
    const Vec3 door = entrance().transform.position();
    knight().transform.setPosition({door.x - 3, door.y, 0});
    controller().canMove = false;  // walked toward the room, as a landing would
    // A set walking speed carries him toward the door without firing, so only the doorway can hold
    // him back.
    controller().staticVelocity = {3, 0};
    step(60);
    // He starts 3 short of the entrance, so this bound lets him cover less than 1.5 units.
    EXPECT_LT(knightAt().x, door.x - 1.5f) << "stopped at the doorway, a column short of the entrance";
    EXPECT_FALSE(store().isBrowsingStore);
}

// The sign and the entrances it may belong to, in the order they were made.
struct SignCase {
    const char* name;
    std::vector<Vec3> entrances;  // relative to the sign
    int nearest;                  // index, or -1 for none
};
void PrintTo(const SignCase& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class ShopSignNearest : public StoreVisit, public ::testing::WithParamInterface<SignCase> {
protected:
    void SetUp() override {
        StoreVisit::SetUp();
        engine->destroy(&object("RightStore"));  // its own entrance would compete
        // The step lets the removal finish before a test searches for entrances.
        step();
    }
};

TEST_P(ShopSignNearest, FindsTheNearestEntranceTheFirstOnATie) {
    const Vec3 at{0, 50, 0};
    Object& signObject = storePiece("TestSign", at);
    auto& sign = signObject.add<ShopSign>();
    engine->created(signObject);
    std::vector<Object*> made;
    // Creation follows the row's order, which is what settles a tie; made keeps that order so that
    // nearest can index it.
    for (Vec3 d : GetParam().entrances) made.push_back(&trigger("PortalEntrance", {at.x + d.x, at.y + d.y, d.z}));
    Object* expected = GetParam().nearest < 0 ? nullptr : made[static_cast<size_t>(GetParam().nearest)];
    EXPECT_EQ(sign.FindClosestEntrance(), expected);
}

// In DepthCounts the first entrance is sqrt(1 + 9), about 3.16, away and the second 2, so the
// second wins; ignoring z would put the first at 1 and reverse the result. The tie row has three
// entrances at distance 2.
INSTANTIATE_TEST_SUITE_P(Rows, ShopSignNearest,
                         ::testing::Values(SignCase{"None", {}, -1}, SignCase{"Nearer", {{3, 0, 0}, {0, -1, 0}}, 1},
                                           SignCase{"TieKeepsTheFirst", {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}}, 0},
                                           SignCase{"DepthCounts", {{0, 1, 3}, {2, 0, 0}}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreVisit, TheSignsEffectsGoOutOnceItsEntranceHasBeenEntered) {
    Object& sign = object("Sign");
    ASSERT_FALSE(sign.get<ShopSign>()->Effects.empty());
    Object* sparkle = sign.get<ShopSign>()->Effects[0].get();
    ASSERT_NE(sparkle, nullptr);
    Object& farAway = trigger("PortalEntrance", {60, 60, 0}, &storePiece("FarStore", {58, 60, 0}));
    // Marked as used by hand, without a visit: the sign must react to its own nearest entrance,
    // not to any used one in the scene.
    farAway.get<PortalEntrance>()->hasEntered = true;
    step(5);
    EXPECT_NE(sign.get<ShopSign>()->Effects[0].get(), nullptr) << "another store's entrance does not count";

    enter();
    step(2);
    // The list itself must be emptied; destroying the objects but keeping null entries would still
    // fail here.
    EXPECT_EQ(object("Sign").get<ShopSign>()->Effects.size(), 0u);
    EXPECT_EQ(engine->find("Sparkle"), nullptr);
    EXPECT_NE(engine->find("Sign"), nullptr) << "the sign itself stays";
}

}  // namespace

namespace {

TEST_F(StoreVisit, ARunLostDuringTheWaitGetsNoOfferAndNoPowerUp) {
    const int maxBefore = bullet().maxBullets;
    enter();
    wait(0.5f);
    bullet().Lose();  // a clean-up zone, say, while the store holds him
    // With the 0.5 s already waited, this passes the moment at which the offer would have opened.
    wait(store().offerDelay);
    EXPECT_FALSE(panelShown()) << "no offer over the lose screen";
    EXPECT_FALSE(store().isBrowsingStore);
    // The handler is called with no panel up, so the refusal has to come from the game's state and
    // not from a hidden button.
    handler().ConfirmPowerUp(0);  // a stale confirm button
    EXPECT_EQ(bullet().maxBullets, maxBefore) << "the lost knight is not powered up";
    EXPECT_FALSE(panelShown());
}

// The same pause and resume is tried in three phases, during the wait, with the panel up and after
// leaving, and must yield canMove false, false and true.
TEST_F(StoreVisit, PauseAndResumeGiveControlBackOnlyWhereTheRunHadIt) {
    controller().canMove = false;  // the landing took control before the entrance
    enter();
    wait(0.5f);
    ASSERT_FALSE(controller().canMove);
    world().Pause(false);
    world().GameStart();  // the pause menu's RESUME
    EXPECT_FALSE(controller().canMove) << "the store still holds him";
    wait(store().offerDelay);
    ASSERT_TRUE(panelShown());
    world().Pause(false);
    world().GameStart();
    EXPECT_FALSE(controller().canMove) << "choosing a power-up, still held";
    handler().ConfirmPowerUp(handler().powerUps[0].id);
    EXPECT_TRUE(controller().canMove) << "the visit gives control back";
    world().Pause(false);
    world().GameStart();
    EXPECT_TRUE(controller().canMove) << "out of the store, resume hands control back";
}

}  // namespace
