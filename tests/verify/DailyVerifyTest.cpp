// A daily run as the verifier sees it: ranked on its day's board with the re-simulated ghost
// track, and refused when it claims a day whose tower it did not climb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/ghost/GhostTrack.h"
#include "protocol/DailySeed.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "verify/Verifier.h"

namespace {

using nlohmann::json;
using Status = vs::VerifyResult::Status;
const vs::VerifyLimits kLimits{216'000, 30.0, 256u << 20};

// 29 February's climb: start, both tutorial pages, then right until the gun is empty.
std::string dailyRun(const std::string& mode) {
    const vs::test::TempDir dir("verify_daily");
    std::ofstream(dir / "input.txt") << "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";
    std::string cmd = "cd " + vs::test::quoted(dir.string()) + " && " + vs::test::quoted(VS_BINARY) +
                      " run --data-dir data --daily 2024-02-29 --frames 900 --input input.txt" + mode + " >out.txt 2>err.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << vs::test::readFile(dir / "err.txt");
    return vs::test::readFile(vs::test::replayIn(dir / "data" / "replays"));
}

TEST(DailyVerify, ADailyRunRanksOnItsDaysBoardWithTheReplayedGhost) {
    static vs::Verifier verifier(VS_SOURCE_ASSETS);
    std::string replay = dailyRun("");
    vs::VerifyResult r = verifier.verify(replay, kLimits);
    ASSERT_EQ(r.status, Status::Verified) << r.reason;
    EXPECT_EQ(r.board, "daily-2024-02-29");
    std::optional<vs::GhostTrack> ghost = vs::GhostTrack::decode(r.ghostTrack);
    ASSERT_TRUE(ghost.has_value()) << "a verified run hands back its ghost track";
    EXPECT_EQ(ghost->height, r.height);
    EXPECT_EQ(ghost->name, r.name);
    EXPECT_GT(ghost->samples.size(), 100u);

    // The same climb claiming another day, with or without that day's seed: not that day's tower.
    json moved = json::parse(replay);
    moved["daily"] = "2024-03-01";
    EXPECT_EQ(verifier.verify(moved.dump(), kLimits).status, Status::Rejected);
    moved["seed"] = vs::daily::seedOf(*vs::daily::parseDay("2024-03-01"));  // that day's seed is not its tower
    vs::VerifyResult claimed = verifier.verify(moved.dump(), kLimits);
    EXPECT_EQ(claimed.status, Status::Rejected);
    EXPECT_NE(claimed.reason.find("not 2024-03-01's tower"), std::string::npos) << claimed.reason;

    // The day chosen on the start menu keeps the window's own seed for the run's other draws.
    json anySeed = json::parse(replay);
    anySeed["seed"] = 1476973087;
    EXPECT_EQ(verifier.verify(anySeed.dump(), kLimits).status, Status::Verified);

    vs::VerifyResult shaft = verifier.verify(dailyRun(" --scene shaft"), kLimits);
    EXPECT_EQ(shaft.board, "shaft-daily-2024-02-29") << shaft.reason;
}

}  // namespace
