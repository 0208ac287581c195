// The jetpack controller, the side-facing rule and the greeting bubble, in the jetpack scene and
// on bare objects.
#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "game/level/Generator.h"
#include "game/player/Emotes.h"
#include "game/player/FacingChange.h"
#include "game/player/PlayerJetpack.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Tests in the jetpack scene. The accessors look the knight and his component up on each call, and
// input set through them shows its effect only after a following step.
class JetpackTest : public GameFixture {
protected:
    // Loads the scene and leaves the start menu, which would otherwise hold the knight whatever
    // keys are down. The closing step gives the started run one frame before a test reads or sets
    // anything.
    void startJetpack() {
        engine->settings().setInt("tutorialShown", 1);
        engine->loadSceneNow("jetpack");
        engine->startPending();
        world().GameStart();
        step();
    }
    PlayerJetpack& jetpack() { return *knight().get<PlayerJetpack>(); }
    bool jetShown() { return shown("Jet"); }
    // Writes all three keys on each call, so a key passed as false is let go. The state then stays
    // until the next call, however many frames are stepped.
    void keys(bool left, bool right, bool up) {
        engine->module<Input>().setKey("left", left);
        engine->module<Input>().setKey("right", right);
        engine->module<Input>().setKey("up", up);
    }
};

// One row: the keys held, the movement expected from them and the facing.
struct KeysCase {
    bool left, right, up;
    float x, y;
    float facing;  // the knight's x scale after the frame (he starts facing right)
};

// Also names the test instances, and gtest refuses an empty name, hence "NoKey". Left and right
// together give "LeftRight".
std::string keysName(const KeysCase& c) {
    std::string held = std::string(c.left ? "Left" : "") + (c.right ? "Right" : "") + (c.up ? "Up" : "");
    return held.empty() ? "NoKey" : held;
}
void PrintTo(const KeysCase& c, std::ostream* os) { *os << keysName(c); }

class JetpackKeys : public JetpackTest, public ::testing::WithParamInterface<KeysCase> {};

// Two frames per row: the first with the keys held, the second with none, which must hide the jet
// but leave the facing alone.
TEST_P(JetpackKeys, TheKeysSetTheDirectionTheFacingAndTheJet) {
    const KeysCase& c = GetParam();
    startJetpack();
    keys(c.left, c.right, c.up);
    step();
    EXPECT_EQ(jetpack().movement.x, c.x);
    EXPECT_EQ(jetpack().movement.y, c.y);
    EXPECT_EQ(knight().transform.localScale().x, c.facing);
    EXPECT_EQ(jetShown(), c.up);
    keys(false, false, false);
    step();
    EXPECT_FALSE(jetShown()) << "letting go of up hides the jet at once";
    EXPECT_EQ(knight().transform.localScale().x, c.facing) << "no key, no turn";
}

// Left and right together cancel to x 0 and leave him facing right, so only the row with left
// alone turns him to -1.
INSTANTIATE_TEST_SUITE_P(Rows, JetpackKeys,
                         ::testing::Values(KeysCase{false, false, false, 0, 0, 1}, KeysCase{true, false, false, -1, 0, -1},
                                           KeysCase{false, true, true, 1, 1, 1}, KeysCase{true, true, false, 0, 0, 1},
                                           KeysCase{true, true, true, 0, 1, 1}, KeysCase{false, false, true, 0, 1, 1}),
                         [](const auto& info) { return keysName(info.param); });

// Flip is called twice with the same value because a toggle would be back at 1 after the second
// call.
TEST_F(JetpackTest, FlipSetsAFixedFacingAndOnScreenFlagsLastOneFrame) {
    startJetpack();
    jetpack().Flip(true);
    jetpack().Flip(true);
    EXPECT_EQ(knight().transform.localScale().x, -1) << "a fixed -1, not a toggle";
    jetpack().Flip(false);
    EXPECT_EQ(knight().transform.localScale().x, 1);
    // No key is held here, so the flag can come only from this call, and the next step's key read
    // clears it.
    jetpack().MoveLeft();
    EXPECT_TRUE(jetpack().movingLeft);
    step();
    EXPECT_FALSE(jetpack().movingLeft) << "the key read of the next frame overwrites it";
}

TEST_F(JetpackTest, TheLimitGrowsWithDifficultyAndHoldsRisingOnly) {
    startJetpack();
    Generator& generator = *object("World").get<Generator>();
    jetpack().minYSpeed = 4;
    for (auto [difficulty, limit] : {std::pair{2.5f, 4.0f}, {7.0f, 7.0f}}) {
        generator.difficulty = difficulty;
        generator.maxDifficulty = difficulty;  // so the climb does not recompute it
        step();
        EXPECT_EQ(jetpack().maxYSpeed, limit) << "difficulty " << difficulty;
    }
    generator.difficulty = 0;
    knight().transform.setPosition({0, 10, 0});  // in the air, clear of the floor
    body().setVelocity({0, 30});
    step();
    EXPECT_LE(body().velocity().y, 4.0f) << "rising is capped";
    // The comparison below is strict: gravity must take him past -30 within the step, so a fall
    // that was capped or merely left unchanged would fail.
    body().setVelocity({0, -30});
    step();
    EXPECT_LT(body().velocity().y, -30.0f) << "falling is left to gravity";
}

TEST_F(JetpackTest, TheCapHoldsWhileThrusting) {
    startJetpack();
    Generator& generator = *object("World").get<Generator>();
    generator.difficulty = generator.maxDifficulty = 0;  // the limit stays at minYSpeed
    keys(false, false, true);
    // Keeps the peak over all 180 frames, as a single frame above the cap would be missed by
    // reading the speed only at the end.
    float fastest = 0;
    for (int i = 0; i < 180; ++i) {
        step();
        fastest = std::max(fastest, body().velocity().y);
    }
    EXPECT_GT(knightAt().y, 5.0f) << "he flew";
    EXPECT_LE(fastest, jetpack().minYSpeed + 1e-4f) << "the thrust never carries him past the cap";
    // Without this lower bound a knight who climbed far too slowly would still pass the cap check.
    EXPECT_GT(fastest, jetpack().minYSpeed - 0.05f) << "and he climbs at the cap, not below it";
}

// The keys fly him only in a run: not on the start menu (the arrows move its frame there), not
// once the run is lost, and again after it is continued.
TEST_F(JetpackTest, TheKeysFlyHimOnlyInARun) {
    // The same start as startJetpack but without GameStart, so the start menu is still up.
    engine->settings().setInt("tutorialShown", 1);
    engine->loadSceneNow("jetpack");
    engine->startPending();
    step();
    // The baseline for both the menu check and the first climb, taken before any key is down.
    float start = knightAt().y;
    keys(false, true, true);
    step(120);
    EXPECT_LT(knightAt().y, start + 0.1f) << "the start menu holds him";
    EXPECT_FALSE(jetShown());
    EXPECT_EQ(object("World").get<Scoring>()->maxHeight, 0) << "no height to bank from the menu";

    keys(false, false, false);
    world().GameStart();
    step();
    keys(false, false, true);
    step(60);
    EXPECT_GT(knightAt().y, start + 2) << "started, the thrust climbs";

    // Up is still held from the climb, so the fall that follows shows that the loss cuts the
    // thrust, not a released key.
    bullet().Lose();
    step();
    float atLoss = knightAt().y;
    step(90);
    EXPECT_LT(knightAt().y, atLoss) << "a lost knight falls under the keys";
    EXPECT_FALSE(jetShown());

    // The key has not been touched since before the loss: the continued run must pick up the held
    // key without a new press.
    bullet().ContinueGame();
    world().GameStart();  // RESUME from the pause menu the continue opens
    step();
    float resumed = knightAt().y;
    step(60);
    EXPECT_GT(knightAt().y, resumed + 1) << "a continued run flies again";
    EXPECT_TRUE(jetShown());
}

// Uses the on-screen control alone. Letting go must also leave the "up" key itself released, or
// the thrust would go on.
TEST_F(JetpackTest, TheOnScreenUpControlThrustsAsTheKeyDoes) {
    startJetpack();
    float start = knightAt().y;
    hold("up");
    step(60);
    EXPECT_TRUE(jetShown());
    EXPECT_GT(knightAt().y, start + 2);
    letGo("up");
    step();
    EXPECT_FALSE(jetShown());
    EXPECT_FALSE(engine->module<Input>().key("up"));
}

// Bare objects for the two small components.
class SmallComponentsTest : public GameFixture {
protected:
    // Leaves out engine->created, so a test can set position, scale and fields first and announce
    // the object when it is complete.
    Object& make(const char* name, const char* tag = "") {
        Object& o = engine->create(name);
        o.tag = tag;
        return o;
    }
};

// The sign is made with x scale 2, so scaleX is 2 or -2: the size is kept and only the direction
// changes.
struct FacingCase {
    float x;
    bool reverse;
    float scaleX;
};

// Test names allow no dot or minus, so x is written in hundredths: 6.01 becomes "AtX601Hundredths"
// and -3 becomes "AtXMinus300Hundredths".
std::string facingName(const FacingCase& c) {
    std::string x = std::to_string(static_cast<int>(c.x * 100));
    if (x[0] == '-') x = "Minus" + x.substr(1);
    return "AtX" + x + "Hundredths" + (c.reverse ? "Reversed" : "");
}
void PrintTo(const FacingCase& c, std::ostream* os) { *os << facingName(c); }

class Facing : public SmallComponentsTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(Facing, MirrorsBySideAndKeepsTheOtherScales) {
    const FacingCase& c = GetParam();
    Object& sign = make("Sign");
    // Three different values, so a scale copied from one axis to another would show.
    sign.transform.setLocalScale({2, 3, 1});
    sign.transform.setLocalPosition({c.x, 4, 0});
    auto& facing = sign.add<FacingChange>();
    facing.reverse = c.reverse;
    engine->created(sign);
    step();
    Vec3 s = sign.transform.localScale();
    EXPECT_EQ(s.x, c.scaleX);
    EXPECT_EQ(s.y, 3) << "the y scale stays as made";
    EXPECT_EQ(s.z, 1);
}

// The border is at 6 and belongs to the left side: 6.0 gives -2 and 6.01 gives 2. Reversed, the
// same 6.0 gives 2 and 11 gives -2.
INSTANTIATE_TEST_SUITE_P(Rows, Facing,
                         ::testing::Values(FacingCase{6.0f, false, -2}, FacingCase{6.01f, false, 2}, FacingCase{-3.0f, false, -2},
                                           FacingCase{6.0f, true, 2}, FacingCase{11.0f, true, -2}),
                         [](const auto& info) { return facingName(info.param); });

// Calls onTriggerEnter directly, so no bodies have to meet: the colliders serve only to carry
// their objects' tags.
TEST_F(SmallComponentsTest, TheBubbleOpensAndClosesOnItsTagsOnly) {
    Object& bubble = make("Bubble");
    auto& animator = bubble.add<Animator>();
    Object& host = make("Landing");
    auto& emotes = host.add<Emotes>();
    emotes.animator = &animator;
    emotes.openTag = "Player";
    emotes.closeTag = "Projectile";
    auto& knightCollider = make("Knight", "Player").add<BoxCollider>();
    auto& pelletCollider = make("Pellet", "Projectile").add<BoxCollider>();
    auto& otherCollider = make("Bat", "Enemy").add<BoxCollider>();
    for (const char* name : {"Bubble", "Landing"}) engine->created(object(name));
    // The bubble was never told to close, so this shows that it starts hidden.
    step(2);
    EXPECT_FALSE(bubble.activeSelf());

    emotes.onTriggerEnter(knightCollider);
    step(2);
    EXPECT_TRUE(bubble.activeSelf());
    emotes.onTriggerEnter(otherCollider);
    step(2);
    EXPECT_TRUE(bubble.activeSelf()) << "a tag in neither field changes nothing";
    emotes.onTriggerEnter(pelletCollider);
    step(2);
    EXPECT_FALSE(bubble.activeSelf());

    // The knight's tag now matches both fields, and the close has the last word. The flag is read
    // straight after the call, with no frame in between.
    emotes.closeTag = "Player";
    emotes.onTriggerEnter(knightCollider);
    EXPECT_FALSE(emotes.isOpen) << "one tag in both fields ends closed";
}

}  // namespace
