// The verifier plays a submitted replay again and ranks what the game reached, never what the
// replay claims: an honest run is verified with its height, an edited one is rejected with its
// reason, another game's is unverifiable, and one warm verifier gives every run the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/services/Replay.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "verify/Verifier.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Status = vs::VerifyResult::Status;

namespace {

const vs::VerifyLimits kLimits{216'000, 30.0, 256u << 20};

// A run as `vaultspire run` records it: start, both tutorial pages, then hold right until the
// gun is empty and the knight lands.
class VerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const vs::test::TempDir dir("verify");
        std::ofstream(dir / "input.txt") << "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";
        std::string cmd = "cd " + vs::test::quoted(dir.string()) + " && " + vs::test::quoted(VS_BINARY) +
                          " run --data-dir data --seed 3 --frames 900 --input input.txt >out.txt 2>err.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::test::readFile(dir / "err.txt");
        honest_ = new std::string(vs::test::readFile(vs::test::replayIn(dir / "data" / "replays")));
    }
    static void TearDownTestSuite() {
        delete honest_;
        honest_ = nullptr;
    }
    static json honest() { return json::parse(*honest_); }

    static vs::Verifier& verifier() {
        static vs::Verifier v(VS_SOURCE_ASSETS);
        return v;
    }

    static std::string* honest_;
};
std::string* VerifierTest::honest_ = nullptr;

TEST_F(VerifierTest, AnHonestRunIsVerifiedWithItsReSimulatedHeight) {
    json replay = honest();
    vs::VerifyResult r = verifier().verify(*honest_, kLimits);
    ASSERT_EQ(r.status, Status::Verified) << r.reason;
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.height, replay["result"]["maxHeight"].get<int>());
    EXPECT_GT(r.height, 0);
    EXPECT_EQ(r.board, "tower");
    EXPECT_EQ(r.name, replay["player"]["name"].get<std::string>());
    EXPECT_NEAR(r.gameSeconds, (replay["frames"].get<int>() - replay["start"].get<int>()) / 60.0, 1e-3);
}

// The run's frames as the window records them, each of `units` (10 microsecond steps).
void windowFrames(json& r, const std::function<uint16_t(uint32_t frame)>& units) {
    vs::Replay replay = vs::Replay::fromJson(r);
    replay.fps = 0;
    replay.dt.clear();
    for (uint32_t f = 0; f < replay.frames; ++f) replay.dt.push_back(units(f));
    r = replay.toJson();
}

void addEvents(json& r, const std::vector<json>& more) {
    for (const json& e : more) r["events"].push_back(e);
    std::stable_sort(r["events"].begin(), r["events"].end(), [](const json& a, const json& b) { return a[0] < b[0]; });
}

// Each edit is one a cheat would make; each ends rejected, with a reason that says what is wrong.
TEST_F(VerifierTest, EditedRunsAreRejectedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a height raised", [](json& r) { r["result"]["maxHeight"] = r["result"]["maxHeight"].get<int>() + 40; },
         "played again it reaches"},
        {"an input moved",
         [](json& r) {
             for (json& e : r["events"])
                 if (e[2] == "press right") e[0] = 60;
         },
         "does not end in a loss"},
        {"cut before the loss", [](json& r) { r["frames"] = r["frames"].get<int>() - 30; }, "does not end in a loss"},
        {"not a replay",
         [](json& r) {
             r = json::array({1, 2});
         },
         "not a JSON object"},
        // What no simulation catches.
        {"a frame time stretched", [](json& r) { windowFrames(r, [](uint32_t f) { return f == 100 ? 30000 : 1667; }); },
         "frame 100 is longer than the game ever makes one"},
        {"slowed time", [](json& r) { windowFrames(r, [](uint32_t) { return 100; }); }, "shorter than any screen shows"},
        {"a key pressed twice in a frame",
         [](json& r) {
             addEvents(r, {{40, "key", "left", true}, {40, "key", "left", false}, {40, "key", "left", true}});
         },
         "frame 40 presses key:left twice"},
        {"a finger tapping faster than a person",
         [](json& r) {
             for (int f = 10; f < 60; f += 2)
                 addEvents(r,
                           {{f, "pointer", "down", 1, 100, 100, 1080, 1920}, {f + 1, "pointer", "up", 1, 100, 100, 1080, 1920}});
         },
         "finger:1 is pressed faster than a person can"},
        {"four presses at once",
         [](json& r) {
             addEvents(r,
                       {{30, "key", "left", true}, {30, "key", "up", true}, {30, "key", "R", true}, {30, "key", "escape", true}});
         },
         "more presses than two hands make"},
    };
    for (const Case& c : cases) {
        json replay = honest();
        c.edit(replay);
        vs::VerifyResult r = verifier().verify(replay.dump(), kLimits);
        EXPECT_EQ(r.status, Status::Rejected) << c.what;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
        EXPECT_EQ(r.reason.find('\n'), std::string::npos) << c.what << ": one line";
    }
}

// A run of another game, or of other assets, is never ranked: a verifier of that game may judge it.
TEST_F(VerifierTest, RunsOfAnotherGameAreUnverifiable) {
    const std::vector<std::pair<std::string, std::function<void(json&)>>> cases = {
        {"another version", [](json& r) { r["game"] = "0.0.1"; }},
        {"a newer replay format", [](json& r) { r["version"] = 2; }},
        {"other assets", [](json& r) { r["assets"] = "0123456789abcdef"; }},
        {"no word of its assets", [](json& r) { r.erase("assets"); }},
    };
    for (const auto& [what, edit] : cases) {
        json replay = honest();
        edit(replay);
        vs::VerifyResult r = verifier().verify(replay.dump(), kLimits);
        EXPECT_EQ(r.status, Status::Unverifiable) << what << ": " << r.reason;
        EXPECT_FALSE(r.reason.empty()) << what;
    }
}

TEST_F(VerifierTest, EveryRunStaysWithinItsLimits) {
    vs::VerifyResult frames = verifier().verify(*honest_, {100, 30.0, 256u << 20});
    EXPECT_EQ(frames.status, Status::Rejected);
    EXPECT_NE(frames.reason.find("longer than 100 frames"), std::string::npos) << frames.reason;
    vs::VerifyResult cpu = verifier().verify(*honest_, {216'000, 1e-6, 256u << 20});
    EXPECT_EQ(cpu.status, Status::Rejected);
    EXPECT_NE(cpu.reason.find("CPU time"), std::string::npos) << cpu.reason;
}

// A warm verifier starts every run afresh: what one run left behind changes no later answer.
TEST_F(VerifierTest, RunsAfterOtherRunsGetTheSameAnswer) {
    vs::VerifyResult first = verifier().verify(*honest_, kLimits);
    json moved = honest();
    for (json& e : moved["events"])
        if (e[2] == "press right") e[0] = 40;
    verifier().verify(moved.dump(), kLimits);
    vs::VerifyResult again = verifier().verify(*honest_, kLimits);
    EXPECT_EQ(again.status, first.status) << again.reason;
    EXPECT_EQ(again.height, first.height);
    EXPECT_EQ(again.gameSeconds, first.gameSeconds);
}

}  // namespace
