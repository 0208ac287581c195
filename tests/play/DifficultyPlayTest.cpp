// The first climbs stay within a newcomer's reach: the scripted player of tools/difficulty,
// over 30 seeds, reaches a median of at least 40 m and meets the first shop in most runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

TEST(Difficulty, TheScriptedPlayersMedianReachesFortyMetres) {
    std::string cmd = std::string("'") + VS_DIFFICULTY + "' 30 1 90 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(median (\d+))"))) << out;
    EXPECT_GE(std::stoi(m[1]), 40) << out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(shops visited: ([0-9.]+))"))) << out;
    EXPECT_GE(std::stod(m[1]), 0.5) << out;
}

}  // namespace
