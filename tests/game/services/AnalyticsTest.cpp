// The local analytics service: one progression event per lost run, whole lines, capped, and off
// when the player says so.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/scores/Scoring.h"
#include "game/services/AdsConfig.h"
#include "game/services/AnalyticsService.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

class AnalyticsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!adsBuilt()) GTEST_SKIP() << "a build without advertising has no analytics";
    }
    std::vector<std::string> lines(const char* name = "analytics.jsonl") {
        std::ifstream in(dataDir() / name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(AnalyticsTest, EachLossSendsOneProgressionEventWithTheHeightAtTheLoss) {
    startRun();
    step();
    object("World").get<Scoring>()->currentHeight = 12;  // what the last physics step read
    bullet().Lose();
    bullet().Lose();       // the same defeat again: nothing more
    bullet().LoseAgain();  // a failed interstitial repeats the losing step: a second event
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 2u);
    for (const std::string& l : got) {
        EXPECT_TRUE(l.starts_with("{\"event\": \"progression\", \"status\": \"complete\", \"name\": \"Lost\", \"score\": ")) << l;
        nlohmann::json e = nlohmann::json::parse(l);
        EXPECT_TRUE(e["time"].is_string());
        EXPECT_EQ(e["score"], 12);
    }
}

TEST_F(AnalyticsTest, TheSwitchTurnsItOff) {
    engine->settings().setInt("analytics", 0);
    startRun();
    step();
    bullet().Lose();
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, AFullFileMovesAsideAndACutLineNeverSpoilsTheRest) {
    // A crash left half a line at the end.
    std::ofstream(dataDir() / "analytics.jsonl", std::ios::binary) << "{\"event\": \"progression\", \"sta";
    startRun();
    step();
    engine->module<AnalyticsService>().setMaxBytes(400);
    for (int i = 0; i < 8; ++i) bullet().LoseAgain();
    for (const char* name : {"analytics.jsonl", "analytics.1.jsonl"}) {
        EXPECT_LE(std::filesystem::file_size(dataDir() / name), 400u) << name;
        std::vector<std::string> got = lines(name);
        ASSERT_FALSE(got.empty()) << name;
        for (const std::string& l : got)
            if (!l.ends_with("\"sta")) {
                EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
            }
    }
}

}  // namespace
