// The knight's hearts: what an enemy's touch costs, the second of grace after it, refills,
// and the marks a hit leaves.
#include <cctype>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "game/camera/CameraControl.h"
#include "game/combat/Hearts.h"
#include "game/combat/Splatter.h"
#include "game/services/Ads.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// The gameplay scene's knight on the floor, and a trigger far from him to touch him with.
class HeartsRun : public GameFixture {
protected:
    // Each test begins in a started run with the knight settled, so his position and hearts are
    // steady before the first touch.
    void SetUp() override {
        GameFixture::SetUp();
        startRun();
        settle();
    }
    Hearts& hearts() { return *knight().get<Hearts>(); }
    CameraControl& cameraControl() { return *controller().cameraControl; }
    bool damaged() { return controller().animator->getBool("Damaged"); }

    // The default place is far from the knight, so physics does not report a contact of its own on
    // top of the one touch makes by hand. Passing his position instead tests the real contact.
    Object& toucher(const std::string& tag, Vec3 at = {40, 40, 0}) {
        Object& o = engine->create("Toucher");
        o.tag = tag;
        o.transform.setPosition(at);
        o.add<BoxCollider>().isTrigger = true;
        engine->created(o);
        return o;
    }
    // Calls the handler directly with a new trigger each time. No frame passes, so a check right
    // after it sees only what the hit does at once.
    void touch(const std::string& tag = "Enemy") { hearts().onTriggerEnter(*toucher(tag).get<Collider>()); }
    // Rounds to the nearest whole frame; a bare cast would drop one whenever the division falls
    // just short of a whole number.
    void wait(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }
    // A hit, then the grace after it runs out.
    void hitAndRecover() {
        touch();
        // The grace lasts 1 s, so 1.1 s leaves a margin of 0.1 s and the next touch counts again.
        wait(1.1f);
    }
    std::vector<bool> heartsShown() {
        std::vector<bool> out;
        for (const ObjectRef& image : hearts().heartImages) out.push_back(image->activeSelf());
        return out;
    }

    // The root holds just a name, which is how a test finds the spawned object. Template
    // references keep a pointer to the result, so the caller's variable must outlive every spawn
    // made from it.
    static Template inlineTemplate(const char* name) {
        Template t;
        t.name = name;
        t.file = std::string("(") + name + " made by the test)";
        t.root = {{"name", name}};
        return t;
    }
};

// Timeline from the first hit: a touch at 0.5 s is ignored, the grace still holds at 0.95 s and is
// over at 1.05 s. Had the ignored touch restarted it, it would have run until 1.5 s.
TEST_F(HeartsRun, EachHitCostsAHeartThenASecondOfGrace) {
    ASSERT_EQ(hearts().currentHearts, 3);
    touch();
    EXPECT_EQ(hearts().currentHearts, 2);
    EXPECT_EQ(heartsShown(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(cameraControl().shaking());
    EXPECT_TRUE(damaged());

    wait(0.5f);
    // The first shake has to be over here, or the check after the next touch could not tell a new
    // shake from the old one.
    ASSERT_FALSE(cameraControl().shaking()) << "the hit's shake is over";
    touch();
    EXPECT_EQ(hearts().currentHearts, 2) << "within the grace";
    EXPECT_FALSE(cameraControl().shaking()) << "within the grace";
    wait(0.45f);
    EXPECT_TRUE(damaged()) << "0.95 s after the hit";
    EXPECT_FALSE(hearts().canLoseHeart);
    wait(0.1f);
    EXPECT_FALSE(damaged()) << "1.05 s after the first hit: the second touch did not extend the grace";
    EXPECT_TRUE(hearts().canLoseHeart);

    touch();
    EXPECT_EQ(hearts().currentHearts, 1);
    EXPECT_EQ(heartsShown(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(controller().inLosingScreen);

    wait(1.1f);
    touch();
    EXPECT_EQ(hearts().currentHearts, 0);
    EXPECT_EQ(heartsShown(), (std::vector<bool>{true, false, false})) << "the first image is never hidden";
    EXPECT_TRUE(controller().inLosingScreen) << "the defeat has begun";
    // Losing the last heart only begins the defeat; lost becomes true during this wait.
    wait(0.5f);
    EXPECT_TRUE(bullet().lost);
}

// Goes through physics instead of calling the handler. The 1.5 s wait outlasts the grace, so a
// contact reported again while the two still overlap would cost a second heart and show up here.
TEST_F(HeartsRun, AnEnemyTriggerReachingTheKnightCostsOneHeart) {
    toucher("Enemy", knightAt());
    step(3);  // physics reports it after the next step
    EXPECT_EQ(hearts().currentHearts, 2);
    wait(1.5f);
    EXPECT_EQ(hearts().currentHearts, 2) << "staying in touch is not a new touch";
}

class HeartsTouchedBy : public HeartsRun, public ::testing::WithParamInterface<const char*> {};

// The tag must match exactly: "enemy" differs in case and "Enemy " by a trailing space, and
// neither may cost a heart, start the grace or shake the camera.
TEST_P(HeartsTouchedBy, AnythingButAnEnemyDoesNothing) {
    touch(GetParam());
    EXPECT_EQ(hearts().currentHearts, 3);
    EXPECT_TRUE(hearts().canLoseHeart);
    EXPECT_FALSE(cameraControl().shaking());
    EXPECT_FALSE(damaged());
}

INSTANTIATE_TEST_SUITE_P(Rows, HeartsTouchedBy, ::testing::Values("", "Player", "Projectile", "enemy", "Enemy "),
                         [](const auto& info) {
                             // The index keeps names unique and gives the empty tag a usable one,
                             // "0_".
                             std::string name = std::to_string(info.index) + "_";
                             // Test names may hold only letters, digits and underscores, so "Enemy
                             // " becomes "4_Enemy_". The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// One refill case: real hits taken first, the amount passed to addHearts, then the expected count
// and which images show.
struct Refill {
    const char* name;
    int hitsBefore;
    int add;
    int hearts;
    std::vector<bool> shown;
};
void PrintTo(const Refill& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class HeartsRefill : public HeartsRun, public ::testing::WithParamInterface<Refill> {};

TEST_P(HeartsRefill, AddsUpToTheMaximumAndRedraws) {
    // Each hit needs its recovery, otherwise the second would fall within the grace and cost
    // nothing.
    for (int i = 0; i < GetParam().hitsBefore; ++i) hitAndRecover();
    hearts().addHearts(GetParam().add);
    EXPECT_EQ(hearts().currentHearts, GetParam().hearts);
    EXPECT_EQ(heartsShown(), GetParam().shown);
}

// In "MoreThanMissing" two hits leave 1 heart and adding 3 would make 4, which is held at 3. In
// "Negative" one hit leaves 2 and adding -2 changes nothing, so a refill cannot take hearts away.
INSTANTIATE_TEST_SUITE_P(Rows, HeartsRefill,
                         ::testing::Values(Refill{"AtFull", 0, 1, 3, {true, true, true}},
                                           Refill{"OneMissing", 1, 1, 3, {true, true, true}},
                                           Refill{"TwoMissingOneBack", 2, 1, 2, {true, true, false}},
                                           Refill{"MoreThanMissing", 2, 3, 3, {true, true, true}},
                                           Refill{"Nothing", 1, 0, 2, {true, true, false}},
                                           Refill{"Negative", 1, -2, 2, {true, true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list grows to five images while the maximum stays 3. Adding 0 hearts leaves the count alone
// but still redraws, which must hide the images at index 3 and 4.
TEST_F(HeartsRun, ImagesPastTheMaximumAreHiddenAtTheFirstRedraw) {
    Object& row = *hearts().heartImages[0]->transform.parent();
    for (const char* name : {"Heart3", "Heart4"}) {
        Object& extra = engine->create(name, &row);
        engine->created(extra);
        hearts().heartImages.push_back(&extra);
    }
    hearts().addHearts(0);
    EXPECT_EQ(heartsShown(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(HeartsRun, AHitLeavesItsEffectAndASplatterWhereTheKnightIs) {
    Template effect = inlineTemplate("HitEffect"), decal = inlineTemplate("Splatter");
    hearts().hitPe.templ = &effect;
    hearts().splatter.templ = &decal;
    // Taken before the touch, with no frame in between, so the marks must match this position
    // exactly.
    Vec3 at = knightAt();
    touch();
    Object* spawnedEffect = engine->find("HitEffect");
    Object* spawnedDecal = engine->find("Splatter");
    ASSERT_TRUE(spawnedEffect && spawnedDecal);
    EXPECT_EQ(spawnedEffect->transform.position(), at);
    EXPECT_EQ(spawnedDecal->transform.position(), at);
}

// Sizes and turns are random, so 300 splatters are checked one by one, and the set at the end
// proves that 6, 7 and 8 all turned up.
TEST_F(HeartsRun, SplattersAreSixToEightBigTurnedByWholeDegrees) {
    Template decal = inlineTemplate("Splatter");
    TemplateRef ref{&decal};
    std::set<float> scales;
    for (int i = 0; i < 300; ++i) {
        spawnSplatter(*engine, ref, {1, 2, 0});
        std::vector<Object*> all = engine->objects();
        // Relies on the newest object being last in the engine's list.
        const Transform& t = all.back()->transform;
        float s = t.localScale().x, turn = t.localEuler().z;
        EXPECT_EQ(t.localScale(), (Vec3{s, s, 0}));
        EXPECT_TRUE(s == 6 || s == 7 || s == 8) << s;
        EXPECT_TRUE(turn >= 0 && turn < 360 && turn == std::floor(turn)) << turn;
        EXPECT_EQ(t.localEuler().x, 0);
        EXPECT_EQ(t.localEuler().y, 0);
        scales.insert(s);
    }
    EXPECT_EQ(scales.size(), 3u);
}

}  // namespace

namespace {

TEST_F(HeartsRun, ALostRunLosesOnceHoweverOftenAnEnemyWalksThroughTheFrozenKnight) {
    Ads& ads = *object("Ads").get<Ads>();
    // The counter is compared with its value before the test, so the test does not depend on where
    // it starts.
    const int deathsBefore = ads.DeathNumber;
    hearts().currentHearts = 1;
    touch();
    ASSERT_EQ(hearts().currentHearts, 0);
    // Every round lasts 1.1 s, longer than the grace, so the grace alone cannot explain why the
    // later touches change nothing.
    for (int i = 0; i < 6; ++i) hitAndRecover();  // he stands frozen; the enemy keeps walking through
    EXPECT_TRUE(bullet().lost);
    EXPECT_EQ(hearts().currentHearts, 0) << "hearts never go below zero";
    EXPECT_EQ(ads.DeathNumber, deathsBefore + 1) << "one defeat moves the advertising counter once";

    // Falling into a clean-up zone afterwards is not a second defeat either.
    bullet().Lose();
    EXPECT_EQ(ads.DeathNumber, deathsBefore + 1);

    // A continued run can be lost again.
    bullet().ContinueGame();
    world().GameStart();
    hearts().currentHearts = 1;
    // Outlasts any grace that may still be running, so the next touch is sure to count and takes
    // the single heart left.
    wait(1.1f);
    touch();
    wait(0.5f);
    EXPECT_TRUE(bullet().lost);
    EXPECT_EQ(ads.DeathNumber, deathsBefore + 2);
}

}  // namespace

namespace {

// The shot must still be sounding when the hit comes, with no frame between them. If both used one
// source, the hit's clip would replace the shot's.
TEST_F(HeartsRun, AHitAndAShotEachHaveTheirOwnVoice) {
    hold("right");
    step();
    letGo("right");
    AudioSource& shot = *controller().source;
    ASSERT_TRUE(shot.isPlaying());
    ASSERT_EQ(shot.clip.name(), "shot");
    touch();
    AudioSource& hit = *hearts().hitSource;
    EXPECT_NE(&hit, &shot);
    EXPECT_TRUE(hit.isPlaying());
    EXPECT_EQ(hit.clip.name(), "hit");
    EXPECT_TRUE(shot.isPlaying()) << "the hit does not cut the shot off";
    EXPECT_EQ(shot.clip.name(), "shot");
}

}  // namespace
