// The ghost track: what the recorder writes plays back as the run was, compactly; anything
// damaged, truncated or made up is refused with its reason, never read past its end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameModules.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "tests/game/GameFixture.h"

namespace vs::test {
namespace {

// Builds the 401-sample track that the round-trip and damage tests share. Its coordinates are
// whole quantized units, not metres, so a decoded copy can be compared exactly, and each sample's
// last field is an index into `states`.
GhostTrack sampleTrack() {
    GhostTrack t;
    t.name = "Ada Lovelace";
    t.height = 57;
    t.states = {"idle", "running", "falling"};
    // A start, a climb, a turn, a fall with a big step, and far from the start.
    int32_t y = 0;
    // Facing changes at step 200 and the state at 100 and 300, so neither can pass by merely
    // following the other. x climbs to 600 at the turn and then falls by 5 a step; y reaches 2700
    // after 300 steps and ends at -67300.
    for (int i = 0; i < 400; ++i) {
        y += i < 300 ? 9 : -700;
        t.samples.push_back({i < 200 ? i * 3 : 600 - (i - 200) * 5, y, i >= 200,
                             static_cast<uint8_t>(i < 100   ? 0
                                                  : i < 300 ? 1
                                                            : 2)});
    }
    // Both coordinates sit on their limits with opposite signs, so the bounds themselves must be
    // accepted and one huge jump between neighbouring steps must survive.
    t.samples.push_back({-GhostTrack::kMaxCoordinate, GhostTrack::kMaxCoordinate, false, 0});
    return t;
}

// The bytes with a true checksum after them: a made-up track that only its content can refuse.
std::string signedBytes(std::string body) { return GhostTrack::withChecksum(std::move(body)); }

TEST(GhostTrack, EncodesAndDecodesEveryStepFacingAndAnimation) {
    GhostTrack t = sampleTrack();
    std::string bytes = t.encode();
    std::optional<GhostTrack> back = GhostTrack::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, t.name);
    EXPECT_EQ(back->height, 57);
    EXPECT_EQ(back->states, t.states);
    ASSERT_EQ(back->samples.size(), t.samples.size());
    for (size_t i = 0; i < t.samples.size(); ++i) {
        EXPECT_EQ(back->samples[i].x, t.samples[i].x) << i;
        EXPECT_EQ(back->samples[i].y, t.samples[i].y) << i;
        EXPECT_EQ(back->samples[i].facingLeft, t.samples[i].facingLeft) << i;
        EXPECT_EQ(back->samples[i].state, t.samples[i].state) << i;
    }
    // A step takes two bytes, three in a fast fall: a 3-minute run (9,000 steps) stays under 32 KB.
    EXPECT_LE(bytes.size(), 300u * 2 + 100u * 3 + 100) << "steps are not delta-coded";
}

// Positions are blended between two steps, while facing and state can't be and come from the
// earlier one. 64 units make 1.0, so halfway from (0, 0) to (64, 128) is (0.5, 1.0), still idle
// and facing right.
TEST(GhostTrack, APoseLiesBetweenTheStepsAroundIt) {
    GhostTrack t;
    t.states = {"idle", "running"};
    t.samples = {{0, 0, false, 0}, {64, 128, true, 1}};
    GhostTrack::Pose half = t.at(0.5);
    EXPECT_FLOAT_EQ(half.x, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 1.0f);
    EXPECT_EQ(half.state, "idle");
    EXPECT_FALSE(half.facingLeft);
    EXPECT_FLOAT_EQ(t.at(-3).x, 0.0f) << "before the run's start it stands at the start";
    GhostTrack::Pose end = t.at(1e12);
    EXPECT_FLOAT_EQ(end.y, 2.0f) << "after the end it stays where the run ended";
    EXPECT_TRUE(end.facingLeft);
    EXPECT_EQ(end.state, "running");
    // NaN compares false with everything, so a plain range clamp could let it through to the
    // index; it has to give the start pose.
    EXPECT_FLOAT_EQ(t.at(std::nan("")).x, 0.0f);
}

TEST(GhostTrack, DamagedTruncatedOrMadeUpBytesAreRefusedWithAReason) {
    std::string good = sampleTrack().encode();
    // Cuts at each length from zero to one byte short, so the empty input needs a reason too.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string why;
        EXPECT_FALSE(GhostTrack::decode(good.substr(0, n), &why).has_value()) << "cut at " << n;
        EXPECT_FALSE(why.empty());
    }
    // Flips a single bit in each seventh byte, wherever that byte falls in the encoding.
    for (size_t i = 0; i < good.size(); i += 7) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x20);
        EXPECT_FALSE(GhostTrack::decode(bad).has_value()) << "byte " << i << " flipped";
    }
    struct Forged {
        const char* what;
        std::string body;
        const char* reason;
    };
    // A valid beginning up to the step count: tag, version 1, a three-letter name, height and zero
    // states. The name's length is a separate literal because `\x03Ada` would read the letters as
    // more hex digits, and zero bytes need an explicit length or they would end the string.
    const std::string head = std::string("VSGT\x01", 5) +
                             std::string(
                                 "\x03"
                                 "Ada",
                                 4) +
                             "\x02" + std::string(1, '\0');
    // Numbers carry seven bits a byte, lowest first: `\xe8\x07` is 104 + 7 * 128 = 1000 steps,
    // with only six bytes behind it. The overlong name does have its 127 letters, so its bound
    // must refuse it, not a shortage of bytes.
    for (const Forged& f : {
             Forged{"a newer format", std::string("VSGT\x02", 5), "newer"},
             Forged{"a name past its bound", std::string("VSGT\x01\x7f", 6) + std::string(127, 'a'), "too long"},
             Forged{"a name longer than the bytes", std::string("VSGT\x01\x30", 6) + "Ad", "truncated"},
             Forged{"too many states", std::string("VSGT\x01\x00\x00\x21", 8), "states"},
             Forged{"a billion steps", head + "\x80\x94\xeb\xdc\x03", "longer"},
             Forged{"more steps than bytes", head + "\xe8\x07" + std::string(6, '\0'), "truncated"},
             Forged{"no step", head + std::string(1, '\0'), "no step"},
             Forged{"a position far off", head + "\x01" + "\xff\xff\xff\xff\x0f" + std::string(2, '\0'), "range"},
             Forged{"a number of six bytes", head + "\x01" + "\xff\xff\xff\xff\xff\x01" + std::string(2, '\0'), "range"},
             Forged{"an unknown flag", head + "\x01" + std::string(2, '\0') + "\x40", "state"},
             Forged{"bytes after the end", head + "\x01" + std::string(3, '\0') + "x", "after"},
         }) {
        std::string why;
        EXPECT_FALSE(GhostTrack::decode(signedBytes(f.body), &why).has_value()) << f.what;
        // Matching the reason shows that the intended check refused the bytes, not an earlier one
        // such as the checksum.
        EXPECT_NE(why.find(f.reason), std::string::npos) << f.what << ": " << why;
    }
    // One byte over the size limit.
    EXPECT_FALSE(GhostTrack::decode(std::string(GhostTrack::kMaxBytes + 1, 'V')).has_value());
}

class GhostTrackRecorderTest : public GameFixture {};

TEST_F(GhostTrackRecorderTest, RecordsTheKnightAfterEveryStepFromTheRunsStart) {
    addGameModules(*engine);
    auto& recorder = engine->module<GhostTrackRecorder>();
    engine->settings().setInt("tutorialShown", 1);
    engine->loadSceneNow("gameplay");
    step(30);
    EXPECT_TRUE(recorder.track().samples.empty()) << "the start menu is no part of the run";
    world().GameStart();
    settle();
    hold("right");
    step(20);
    // Left is held last and for longer, so the final sample should face left.
    letGo("right");
    hold("left");
    step(40);
    letGo("left");
    const GhostTrack& t = recorder.track();
    ASSERT_EQ(t.samples.size(), recorder.stepsSinceStart());
    // Sample indices start at 0, so size - 1 is the newest step exactly, with no blending.
    GhostTrack::Pose now = t.at(static_cast<double>(t.samples.size() - 1));
    // Stored positions are rounded to the grid, so they may differ from the live knight by up to
    // one quantum.
    EXPECT_NEAR(now.x, knightAt().x, GhostTrack::kQuantum);
    EXPECT_NEAR(now.y, knightAt().y, GhostTrack::kQuantum);
    EXPECT_TRUE(now.facingLeft) << "he turned to the left";
    EXPECT_GT(t.states.size(), 1u) << "his animations are in it";
    std::optional<GhostTrack> decoded = GhostTrack::decode(recorder.encode("Ada", 3));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->name, "Ada");
    EXPECT_EQ(decoded->samples.size(), t.samples.size());
    world().Retry();
    step(2);
    EXPECT_TRUE(recorder.track().samples.empty()) << "a new climb, a new track";
}

}  // namespace
}  // namespace vs::test
