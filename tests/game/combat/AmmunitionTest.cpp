// The knight's ammunition, the defeat when he stands dry on the floor, and the continue.
#include <fstream>
#include <functional>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/combat/Hearts.h"
#include "game/run/Ui.h"
#include "game/scores/Scoring.h"
#include "game/services/Ads.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// ---- the counts

struct Change {
    // Also the end of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits or underscores.
    const char* name;
    std::function<void(Bullet&)> apply;
    int bullets, maxBullets;  // before: 3 of 10
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }  // names, not bytes, in test listings

class AmmunitionCount : public GameFixture, public ::testing::WithParamInterface<Change> {};

// The 3 is written straight into the count, while the maximum of 10 comes from the scene as it is
// loaded. No frame is stepped after the change, so the count, the maximum and the gauge must be
// right as soon as the call returns.
TEST_P(AmmunitionCount, StaysWithinZeroAndTheMaximum) {
    startRun();
    step();
    bullet().bullets = 3;
    GetParam().apply(bullet());
    EXPECT_EQ(bullet().bullets, GetParam().bullets);
    EXPECT_EQ(bullet().maxBullets, GetParam().maxBullets);
    EXPECT_FLOAT_EQ(bullet().slider->maxValue, static_cast<float>(GetParam().maxBullets)) << "the gauge";
}

// Traced from 3 of 10: removing 5 would give -2 and stops at 0, adding 20 would give 23 and stops
// at 10. Raising the maximum by 2 leaves the 3 bullets alone unless the flag asks for a reload,
// which fills up to the new 12.
INSTANTIATE_TEST_SUITE_P(Rows, AmmunitionCount,
                         ::testing::Values(Change{"RemoveOne", [](Bullet& b) { b.RemoveBullets(1); }, 2, 10},
                                           Change{"RemoveMoreThanLeft", [](Bullet& b) { b.RemoveBullets(5); }, 0, 10},
                                           Change{"AddSome", [](Bullet& b) { b.AddBullets(4); }, 7, 10},
                                           Change{"AddPastTheMaximum", [](Bullet& b) { b.AddBullets(20); }, 10, 10},
                                           Change{"RaiseTheMaximum", [](Bullet& b) { b.AddMaxBullets(2, false); }, 3, 12},
                                           Change{"RaiseTheMaximumAndReload", [](Bullet& b) { b.AddMaxBullets(2, true); }, 12,
                                                  12}),
                         [](const auto& info) { return std::string(info.param.name); });

class Ammunition : public GameFixture {};

TEST_F(Ammunition, RaisingTheMaximumSaysSo) {
    startRun();
    step();
    // Opened after the start of the run, so lines logged by the loading and the first frame are
    // not counted.
    LogCapture log;
    bullet().AddMaxBullets(2, false);
    EXPECT_EQ(log.countStartingWith("plus 2 bullets"), 1) << ::testing::PrintToString(log.lines);
}

// ---- the defeat

// What a frame left behind, for looking at the whole run afterwards.
struct FrameState {
    bool grounded, lost, losingScreen, loseScreenShown;
    int bullets;
    float height;
};

// Works in two passes: the whole flight is recorded first and judged afterwards, because the frame
// in which he lands, on which each expectation depends, is not known until the run is over.
TEST_F(Ammunition, LastBulletFiredInTheAirLosesOnceHeIsBackOnTheFloor) {
    startRun();
    settle();
    LogCapture log;
    Ads& ads = *object("Ads").get<Ads>();
    ASSERT_EQ(ads.DeathNumber, 0);
    bullet().bullets = 2;
    hold("left");  // held all along, past the first ledges: with nothing left it fires no more
    std::vector<FrameState> frames;
    // 360 frames are 6 s, room for the shots, the flight, the fall and the lose screen after it.
    for (int i = 0; i < 360; ++i) {
        step();
        frames.push_back({controller().m_Grounded, bullet().lost, controller().inLosingScreen, shown("LoseScreen"),
                          bullet().bullets, knightAt().y});
    }
    int dry = -1;  // the frame of the last shot
    for (int i = 0; i < static_cast<int>(frames.size()) && dry < 0; ++i)
        if (frames[static_cast<size_t>(i)].bullets == 0) dry = i;
    // Fatal, since dry is used as an index on the next line and -1 would read outside the
    // recording.
    ASSERT_GE(dry, 0);
    ASSERT_GT(frames[static_cast<size_t>(dry)].height, 1.5f) << "the last shot is fired high in the air";
    // The search starts at the last shot and not at frame 0, because he begins the run standing on
    // the floor and those frames would match.
    int landed = -1;  // the first frame back on the floor
    for (int i = dry; i < static_cast<int>(frames.size()) && landed < 0; ++i)
        if (frames[static_cast<size_t>(i)].grounded) landed = i;
    // Landing later than this means that at least one check came up while he was in the air and
    // did not end the run. It also stops the test when he never landed and landed is still -1.
    ASSERT_GT(landed, dry + 61) << "the first checks (from the frame after the shot, 1 s each) find him in the air";

    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const FrameState& f = frames[static_cast<size_t>(i)];
        // Compared frame by frame, so a flag that is set early, late, or set and then dropped
        // again fails at the exact frame. The loss has to come with the landing frame itself, not
        // at the next full second.
        EXPECT_EQ(f.lost, i >= landed) << "frame " << i;
        EXPECT_EQ(f.losingScreen, i >= landed) << "frame " << i;
        // 0.4 s at 60 frames a second is 24 frames.
        EXPECT_EQ(f.loseScreenShown, i >= landed + 24) << "frame " << i << ": the lose screen 0.4 s after";
    }
    Vec3 at = knightAt();
    step(60);
    // Exact equality on purpose: over a further second he may not drift at all.
    EXPECT_EQ(knightAt(), at) << "held where he fell";
    EXPECT_EQ(ads.DeathNumber, 1) << "counted once";
    EXPECT_EQ(log.countStartingWith("recording: stopped"), 1);
    // Read back from the disk, so this shows that the loss wrote the file and did not just change
    // the value in memory. A missing key gives -1 and fails.
    nlohmann::json saved = nlohmann::json::parse(std::ifstream(dataDir() / "settings.json"));
    EXPECT_EQ(saved.value("meters", -1), object("World").get<Scoring>()->highscore);
}

// Dry on the floor from frame 0: checks start with that frame, the first is due 60 frames on.
struct Wait {
    const char* name;
    // The refill is given just before that frame's step, so a check due in the same frame already
    // sees it.
    int refillAt;  // frame of a one-bullet refill, -1 for none
    int lostAt;    // first frame that ends with the run lost, -1 for never
};
void PrintTo(const Wait& c, std::ostream* os) { *os << c.name; }

class DefeatCheck : public GameFixture, public ::testing::WithParamInterface<Wait> {};

TEST_P(DefeatCheck, ComesASecondAfterRunningDryUnlessARefillCameFirst) {
    startRun();
    settle();
    bullet().bullets = 0;
    int lostAt = -1;
    // 150 frames reach past the first check at frame 60 and a second one a second later, so a
    // refill that merely put the loss off would show. They also leave room for the lose screen,
    // due 24 frames after the loss at frame 84.
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == GetParam().refillAt) bullet().AddBullets(1);
        step();
        // Keeps the first lost frame, as the flag stays set in the frames that follow.
        if (bullet().lost && lostAt < 0) lostAt = frame;
    }
    EXPECT_EQ(lostAt, GetParam().lostAt);
    EXPECT_EQ(shown("LoseScreen"), GetParam().lostAt >= 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DefeatCheck,
                         ::testing::Values(Wait{"NoRefill", -1, 60}, Wait{"RefillAtOnce", 1, -1}, Wait{"RefillHalfWay", 30, -1},
                                           Wait{"RefillAtTheLastFrame", 60, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ammunition, ContinueResumesPausedWithHeartsAndBulletsFull) {
    startRun();
    settle();
    bullet().bullets = 0;
    step(61 + 24);  // lost with the 61st frame, the lose screen 0.4 s later
    ASSERT_TRUE(shown("LoseScreen"));
    Hearts& hearts = *knight().get<Hearts>();
    // Lowered so that the refill of the hearts is visible; at full hearts the check below would
    // pass without one.
    hearts.currentHearts = 1;

    bullet().ContinueGame();
    EXPECT_FALSE(bullet().lost);
    EXPECT_FALSE(controller().inLosingScreen);
    EXPECT_FALSE(shown("LoseScreen"));
    EXPECT_TRUE(shown("HUD"));
    EXPECT_EQ(hearts.currentHearts, hearts.maxHearts);
    EXPECT_EQ(bullet().bullets, bullet().maxBullets);
    EXPECT_TRUE(world().isPaused);
    EXPECT_TRUE(shown("PauseMenu"));
    // The loss holds him in place, so both axes have to be free again or he could not move after
    // RESUME. Rotation stays frozen.
    Constraints c = body().constraints();
    EXPECT_FALSE(c.freezeX);
    EXPECT_FALSE(c.freezeY);
    EXPECT_TRUE(c.freezeRotation);
    EXPECT_NEAR(body().velocity().x, 0, 1e-6);
    // One frame's worth of falling at 9 units per second squared: -9 / 60 = -0.15. Any speed from
    // before the loss is gone.
    EXPECT_NEAR(body().velocity().y, -9 * kFrame, 1e-6);

    // Time stands still until RESUME.
    Vec3 at = knightAt();
    // Two seconds' worth of frames, twice the wait that ends a dry run, so a check left over from
    // before the continue would have come due if time were moving.
    step(120);
    EXPECT_EQ(engine->time().scale(), 0);
    EXPECT_EQ(knightAt(), at);
    EXPECT_FALSE(bullet().lost);
    world().GameStart();
    hold("right");
    step(2);
    // Two frames with the control held fire exactly one shot, which shows that the gun works
    // again.
    EXPECT_EQ(bullet().bullets, bullet().maxBullets - 1);
    EXPECT_GT(knightAt().y, at.y) << "he climbs again";
}

TEST_F(Ammunition, EveryLossFromTheFourthOnAsksForAnInterstitial) {
    startRun();
    std::vector<int> deaths, asked;
    for (int run = 0; run < 5; ++run) {
        settle();
        bullet().bullets = 0;
        step(61 + 24);
        ASSERT_TRUE(shown("LoseScreen")) << "run " << run;
        // Looked up in each round, because Retry loads the scene again and a reference from the
        // round before might not be the one that stays.
        Ads& ads = *object("Ads").get<Ads>();
        // Both numbers are noted before Retry, so they show what the loss itself did.
        deaths.push_back(ads.DeathNumber);
        asked.push_back(ads.interstitialsAsked);
        world().Retry();
        step();
        engine->startPending();  // the fresh scene's components, before START is pressed
        world().GameStart();
    }
    // The count climbs to 3 and stays there. The first three losses ask for nothing; the fourth
    // finds it at 3 and asks once, the fifth asks again.
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 0, 1, 2}));
    step();  // the fresh copy removes itself at the end of its first frame
    EXPECT_EQ(engine->count<Ads>(), 1) << "one counter however often the scene is loaded";
}

TEST_F(Ammunition, ALostRunStopsHisShotsAndPlaysHisDying) {
    startRun();
    settle();
    hold("right");
    // Called directly with the gun full, so the dry check plays no part and a shot fired after the
    // loss would show in the count.
    bullet().Lose();  // the lose screen takes the HUD away; the control stays held
    // The same two frames of a held control cost one bullet in a running game, so they are enough
    // to notice a shot here.
    step(2);
    EXPECT_EQ(bullet().bullets, bullet().maxBullets) << "no shot once lost";
    Animator& animator = *knight().get<Animator>();
    EXPECT_EQ(animator.currentState(), "player_dying");
    EXPECT_FALSE(animator.getBool("Running"));
    EXPECT_FALSE(animator.getBool("Shooting"));
    EXPECT_FALSE(animator.getBool("Damaged"));
    EXPECT_FLOAT_EQ(animator.speed, 1);
}

}  // namespace

namespace {

TEST_F(Ammunition, TheShippedBarsIconsWobbleAtFourBulletsOrFewer) {
    startRun();
    settle();
    Ui& ui = *object("World").get<Ui>();
    // Fatal, because the helpers below go through this list and read its first icon.
    ASSERT_EQ(ui.bulletsUi.size(), static_cast<size_t>(bullet().maxBullets));
    ASSERT_EQ(bullet().BulletAnimators.size(), ui.bulletsUi.size()) << "every icon of the bar is wired";
    // Gathers the states into a set, so equality with a set of one name proves that the icons all
    // agree, not just that one of them is in that state.
    const auto states = [&] {
        std::set<std::string> out;
        for (const ObjectRef& icon : ui.bulletsUi) out.insert(icon->get<Animator>()->currentState());
        return out;
    };
    // Steps the game by 12 frames, 0.2 s, as it collects the sprite names of the first icon.
    // Calling it therefore moves time on, and a still icon gives one name.
    const auto pictures = [&] {
        std::set<std::string> out;
        for (int i = 0; i < 12; ++i) {
            step();
            out.insert(ui.bulletsUi[0]->get<ImageWidget>()->sprite.frame->name);
        }
        return out;
    };
    bullet().bullets = 5;
    // Gives the animators time to take up the new count before their states are read.
    step(2);
    EXPECT_EQ(states(), (std::set<std::string>{"steady"}));
    EXPECT_EQ(pictures().size(), 1u) << "five bullets: still";
    bullet().bullets = 4;
    step(2);
    EXPECT_EQ(states(), (std::set<std::string>{"wobble"}));
    EXPECT_GE(pictures().size(), 3u) << "four bullets: the icons lean one way and the other";
}

}  // namespace
