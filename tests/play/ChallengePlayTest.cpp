// A daily run shared as a challenge: SHARE on its lose screen uploads it and copies an address
// that, opened by another player (another data folder), climbs the same day's tower with that run
// as the ghost, and says when that day is over.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/server/ServerProgram.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
using vs::test::quoted;
using vs::test::readFile;

struct Outcome {
    int code = -1;
    json summary;
    std::string err;
};

Outcome run(const std::filesystem::path& dir, const std::string& args) {
    std::string cmd = "cd " + quoted(dir.string()) + " && " + quoted(VS_BINARY) + " run " + args + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readFile(dir / "err.txt");
    r.summary = json::parse(readFile(dir / "out.txt"), nullptr, false);
    return r;
}

TEST(ChallengePlayTest, ADailyRunsSharedAddressOpensItsDayWithItsGhostElsewhere) {
    const vs::test::TempDir dir("challenge");
    vss::test::ServerProgram server(dir.string(), {"--db", "scores.sqlite", "--port", "0"});
    std::smatch port;
    std::string first = server.firstLine();
    ASSERT_TRUE(std::regex_search(first, port, std::regex("127\\.0\\.0\\.1:(\\d+)"))) << first;
    const std::string base = "http://127.0.0.1:" + port[1].str();

    // Ada climbs 29 February's tower, loses, and presses SHARE on the lose screen.
    std::filesystem::create_directories(dir / "ada");
    std::ofstream(dir / "ada" / "settings.json") << json{{"tutorialShown", 1}, {"name", "Ada"}, {"scoreServer", base}}.dump();
    std::ofstream input(dir / "climb.txt");
    input << "0 click StartButton\n";
    for (int i = 0; i < 16; ++i) input << 10 + i * 22 << " press right\n" << 18 + i * 22 << " release right\n";
    input << "420 click LoseShareButton\n";
    input.close();
    // The upload answers in real time while headless frames take microseconds: thousands of frames
    // on the lose screen give it seconds, however loaded the machine.
    Outcome shared = run(dir,
                         "--data-dir ada --daily 2024-02-29 --input climb.txt --frames 12000 --watch AddressText.Text.text "
                         "--watch StatusText.Text.text --watch World.Scoring.maxHeight");
    ASSERT_EQ(shared.code, 0) << shared.err;
    std::string address = shared.summary["AddressText.Text.text"];
    address.erase(std::remove(address.begin(), address.end(), '\n'), address.end());
    ASSERT_TRUE(address.starts_with(base + "/vaultspire-php/public/replays/")) << address << "\n" << shared.err;
    EXPECT_EQ(shared.summary["StatusText.Text.text"], "Challenge copied: it races this run on 2024-02-29's tower");

    // Bea, on another install, opens the address: that day's tower, Ada's run beside her.
    std::filesystem::create_directories(dir / "bea");
    std::ofstream(dir / "bea" / "settings.json") << json{{"tutorialShown", 1}, {"name", "Bea"}}.dump();
    Outcome opened = run(dir, "--data-dir bea --ghost " + vs::test::quoted(address) +
                                  " --frames 30 --watch count:Ghost --watch Subtitle.Text.text");
    ASSERT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.summary["count:Ghost"], 1) << opened.err;
    EXPECT_EQ(opened.summary["Subtitle.Text.text"], "2024-02-29: this day is over");
    const std::string raced = "ghost: racing Ada's climb to " +
                              std::to_string(shared.summary["World.Scoring.maxHeight"].get<int>()) + " m on 2024-02-29's tower";
    EXPECT_NE(opened.err.find(raced), std::string::npos) << opened.err;
}

}  // namespace
