// The first climbs stay within a newcomer's reach: the scripted player of tools/difficulty,
// over 30 seeds, reaches a median of at least 40 m and meets the first shop in most runs; and
// no run, however it is played, stands somewhere for good.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

// What `vaultspire-difficulty ARGS` prints.
std::string difficulty(const std::string& args) {
    std::string cmd = std::string("'") + VS_DIFFICULTY + "' " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

TEST(Difficulty, TheScriptedPlayersMedianReachesFortyMetres) {
    const std::string out = difficulty("30 1 90");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(median (\d+))"))) << out;
    EXPECT_GE(std::stoi(m[1]), 40) << out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(shops visited: ([0-9.]+))"))) << out;
    EXPECT_GE(std::stod(m[1]), 0.5) << out;
}

// A newcomer's taps end every run within ten minutes. Seeds 50 and 78 once held the knight in a
// store's shut doorway for good: his walk in from the ledge left the landings that turned him
// back as he flew out.
TEST(Difficulty, EveryNewcomersRunEnds) {
    const std::string out = difficulty("--player novice 40 41 600");
    ASSERT_NE(out.find("runs ended by:"), std::string::npos) << out;
    EXPECT_EQ(out.find("still climbing"), std::string::npos) << out;
}

}  // namespace
