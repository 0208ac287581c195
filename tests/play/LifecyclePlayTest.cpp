// The window's comings and goings, as input files drive them in the built game.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/play/PlayRun.h"

namespace {

using LifecyclePlayTest = vs::play::PlayRun;
using nlohmann::json;

TEST_F(LifecyclePlayTest, FocusLostPausesTheClimbAndSavesTheBest) {
    std::vector<json> trace = play(
        "0 call World.World.GameStart\n"
        "1 click NextButton\n"
        "2 click PlayButton\n"
        "3 set Player.position=0,30\n"
        "10 window focus-lost\n"
        "40 window focus-gained\n",
        80, {"PauseMenu.active", "time.scale", "World.Scoring.highscore"});
    EXPECT_EQ(trace[9]["PauseMenu.active"], false);
    EXPECT_EQ(trace[10]["PauseMenu.active"], true);
    EXPECT_EQ(trace[79]["PauseMenu.active"], true) << "focus back, the player still has to resume";
    EXPECT_EQ(trace[79]["time.scale"], 0);
    EXPECT_GE(saved().value("meters", 0), 29) << "the best was written when the window went";
}

TEST_F(LifecyclePlayTest, TheBackKeyOnTheStartMenuClosesTheGame) {
    std::ofstream(dir_ / "input.txt") << "5 key escape down\n6 key escape up\n";
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && " + vs::play::quoted(VS_BINARY) +
                      " run --data-dir data --input input.txt --frames 100 >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::play::readFile(dir_ / "err.txt");
    json summary = json::parse(vs::play::readFile(dir_ / "out.txt"));
    EXPECT_EQ(summary["frames"], 6) << "the run ends with the frame the key went down in";
}

TEST_F(LifecyclePlayTest, AnUnknownWindowEventIsABadLine) {
    std::ofstream(dir_ / "input.txt") << "5 window sideways\n";
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && " + vs::play::quoted(VS_BINARY) +
                      " run --input input.txt --frames 10 >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(vs::play::readFile(dir_ / "err.txt").find("input.txt:1: expected window focus-lost"), std::string::npos)
        << vs::play::readFile(dir_ / "err.txt");
}

// The real window (on SDL's offscreen driver), closed the way a desktop closes it (SIGINT is SDL_QUIT).
TEST_F(LifecyclePlayTest, TheWindowComesBackWhereItWasLeftAndADamagedPlaceFallsBack) {
    struct Case {
        const char* stored;
        int width;
        bool warns;
    };
    for (const Case& c : {Case{R"({"windowX": 30, "windowY": 40, "windowWidth": 600, "windowHeight": 900})", 600, false},
                          Case{R"({"windowX": "left", "windowWidth": 20, "windowHeight": 900})", 540, true}}) {
        vs::play::fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "settings.json") << c.stored;
        std::string cmd = "cd " + vs::play::quoted(dir_.string()) +
                          " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s INT 2 " +
                          vs::play::quoted(VS_BINARY) + " play --data-dir data --seed 1 >out.txt 2>err.txt";
        [[maybe_unused]] int status = std::system(cmd.c_str());
        std::string err = vs::play::readFile(dir_ / "err.txt");
        EXPECT_EQ(err.find("window place is damaged") != std::string::npos, c.warns) << err;
        json saved = this->saved();
        EXPECT_EQ(saved.value("windowWidth", 0), c.width) << saved.dump();
        EXPECT_EQ(saved.value("windowHeight", 0), c.warns ? 960 : 900);
    }
}

}  // namespace
