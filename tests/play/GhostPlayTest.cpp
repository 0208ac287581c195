// Racing a ghost from the command line: the ghost is drawn, never simulated, so the raced run's
// replay is the unraced one byte for byte; a ghost from another tower, or one whose track is
// damaged, is no crash and one line; a daily run's replay races on that day's tower.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;
using vs::test::quoted;
using vs::test::readFile;

namespace {

class GhostPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vs_ghost_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Start, then taps from side to side until the gun is empty and the knight lands: a lost run.
        std::ofstream input(dir_ / "climb.txt");
        input << "0 click StartButton\n";
        for (int i = 0; i < 16; ++i)
            input << 10 + i * 22 << " press " << (i % 3 == 2 ? "left" : "right") << "\n"
                  << 18 + i * 22 << " release " << (i % 3 == 2 ? "left" : "right") << "\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Result {
        int code = -1;
        json summary;
        std::string err;
    };
    // `vaultspire run` in a data folder of its own (made with the tutorial seen, one player in all).
    Result run(const std::string& folder, const std::string& args) {
        fs::create_directories(dir_ / folder);
        if (!fs::exists(dir_ / folder / "settings.json"))
            std::ofstream(dir_ / folder / "settings.json") << R"({"tutorialShown":1,"name":"Ada","playerId":"0123456789abcdef"})";
        std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " run --data-dir " + folder +
                          " --input climb.txt --frames 900 --watch count:Ghost --watch World.Scoring.maxHeight " + args +
                          " >out.txt 2>err.txt";
        int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(dir_ / "err.txt");
        r.summary = json::parse(readFile(dir_ / "out.txt"), nullptr, false);
        return r;
    }
    // The one replay (and its ghost track) a folder's run wrote.
    fs::path replayIn(const std::string& folder) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_ / folder / "replays"))
            if (e.path().extension() == ".json") found.push_back(e.path());
        EXPECT_EQ(found.size(), 1u) << folder;
        return found.empty() ? fs::path() : found[0];
    }
    static fs::path trackBeside(fs::path replay) { return replay.replace_extension(".ghost"); }
    static int lines(const std::string& text, const std::string& word) {
        int n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }

    fs::path dir_;
};

TEST_F(GhostPlayTest, ARacedRunsReplayIsTheUnracedOneByteForByte) {
    Result plain = run("plain", "--seed 4");
    ASSERT_EQ(plain.code, 0) << plain.err;
    fs::path first = replayIn("plain");
    ASSERT_TRUE(fs::exists(trackBeside(first))) << "the recorder writes the ghost track beside the replay";
    EXPECT_EQ(plain.summary["count:Ghost"], 0);

    Result raced = run("raced", "--seed 4 --ghost " + quoted(first.string()));
    ASSERT_EQ(raced.code, 0) << raced.err;
    EXPECT_EQ(raced.summary["count:Ghost"], 1) << raced.err;
    EXPECT_EQ(lines(raced.err, "ghost: racing Ada's climb"), 1) << raced.err;
    fs::path second = replayIn("raced");
    EXPECT_EQ(readFile(second), readFile(first)) << "racing a ghost changed the run";
    EXPECT_EQ(readFile(trackBeside(second)), readFile(trackBeside(first)));
    EXPECT_EQ(raced.summary["World.Scoring.maxHeight"], plain.summary["World.Scoring.maxHeight"]);

    // Without a seed the climb takes the raced replay's tower; with its track gone it is made again.
    fs::remove(trackBeside(first));
    Result again = run("again", "--ghost " + quoted(first.string()));
    EXPECT_EQ(again.summary["count:Ghost"], 1) << again.err;
    EXPECT_EQ(readFile(replayIn("again")), readFile(first)) << "the replay's own tower and seed";
}

TEST_F(GhostPlayTest, AReplaysTrackGoesWhenItsReplayIsPruned) {
    fs::create_directories(dir_ / "kept");
    std::ofstream(dir_ / "kept" / "settings.json") << R"({"tutorialShown":1,"replaysKept":2})";
    fs::create_directories(dir_ / "kept" / "replays");
    std::ofstream(dir_ / "kept" / "replays" / "replay-00000000-000000-000.ghost");  // an orphan from before
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run("kept", "--seed " + std::to_string(i + 1)).code, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "kept" / "replays")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u) << "two replays, each with its track";
    for (size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(fs::path(names[i]).replace_extension().string(), fs::path(names[i + 1]).replace_extension().string());
        EXPECT_TRUE(names[i].ends_with(".ghost") && names[i + 1].ends_with(".json")) << names[i] << " " << names[i + 1];
    }
}

TEST_F(GhostPlayTest, AGhostOfAnotherTowerOrWithADamagedTrackCostsOneLine) {
    ASSERT_EQ(run("plain", "--seed 4").code, 0);
    fs::path replay = replayIn("plain");
    std::string q = quoted(replay.string());
    struct Case {
        std::string args, why;
    };
    for (const Case& c :
         {Case{"--seed 9 --ghost " + q, "another tower than --seed 9"},
          Case{"--daily 2024-02-29 --ghost " + q, "not a daily one"}, Case{"--scene shaft --ghost " + q, "scene"}}) {
        Result r = run("other", c.args);
        EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.summary["count:Ghost"], 0) << c.args;
        EXPECT_EQ(lines(r.err, "not raced"), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << c.args << ": " << r.err;
        fs::remove_all(dir_ / "other" / "replays");
    }
    // A damaged track beside the replay: one line, and the ghost comes from playing the replay again.
    std::string track = readFile(trackBeside(replay));
    track[track.size() / 2] ^= 0x11;
    std::ofstream(trackBeside(replay), std::ios::binary | std::ios::trunc) << track;
    Result damaged = run("damaged", "--seed 4 --ghost " + q);
    EXPECT_EQ(damaged.code, 0) << damaged.err;
    EXPECT_EQ(damaged.summary["count:Ghost"], 1);
    EXPECT_EQ(lines(damaged.err, "not used: damaged"), 1) << damaged.err;
    // An older game's replay (no tower of its own) cannot be raced.
    json old = json::parse(readFile(replay));
    old.erase("tower");
    std::ofstream(dir_ / "old.json") << old.dump();
    Result older = run("older", "--ghost old.json");
    EXPECT_EQ(older.summary["count:Ghost"], 0);
    EXPECT_NE(older.err.find("older game"), std::string::npos) << older.err;
    // Another game's assets built another tower: its ghost would climb through this one's walls.
    json other = json::parse(readFile(replay));
    other["assets"] = "0123456789abcdef";
    std::ofstream(dir_ / "other.json") << other.dump();
    Result foreign = run("foreign", "--ghost other.json");
    EXPECT_EQ(foreign.summary["count:Ghost"], 0);
    EXPECT_NE(foreign.err.find("other assets"), std::string::npos) << foreign.err;
    EXPECT_EQ(run("bad", "--ghost nowhere.json").code, 2) << "no replay at all is a bad argument";
}

TEST_F(GhostPlayTest, ADailyRunsReplayPlaysAndRacesOnThatDaysTower) {
    Result daily = run("daily", "--daily 2024-02-29 --seed 77");
    ASSERT_EQ(daily.code, 0) << daily.err;
    fs::path replay = replayIn("daily");
    EXPECT_EQ(json::parse(readFile(replay))["daily"], "2024-02-29");

    std::string cmd = "cd " + quoted(dir_.string()) + " && " + quoted(VS_BINARY) + " replay --headless " +
                      quoted(replay.string()) + " --watch World.Scoring.maxHeight >replay.txt 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(json::parse(readFile(dir_ / "replay.txt"))["World.Scoring.maxHeight"], daily.summary["World.Scoring.maxHeight"]);

    Result raced = run("raced", "--seed 3 --ghost " + quoted(replay.string()));
    EXPECT_NE(raced.err.find("not raced"), std::string::npos) << "--seed 3's tower is not that day's: " << raced.err;
    fs::remove_all(dir_ / "raced");
    raced = run("raced", "--ghost " + quoted(replay.string()));
    EXPECT_EQ(raced.summary["count:Ghost"], 1) << raced.err;
    EXPECT_NE(raced.err.find("on 2024-02-29's tower"), std::string::npos) << raced.err;
    EXPECT_EQ(readFile(replayIn("raced")), readFile(replay)) << "that day's tower, raced";
}

}  // namespace
