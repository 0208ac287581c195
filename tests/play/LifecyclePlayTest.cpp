// The window's comings and goings, as input files drive them in the built game.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/play/PlayRun.h"
#include "tests/support/Settle.h"

namespace {

using LifecyclePlayTest = vs::play::PlayRun;
using nlohmann::json;

// The climb is put at height 30 in frame 3, so there is a best to store when focus goes in frame
// 10. The run lasts well past the focus coming back at 40, which shows that this alone does not
// end the pause.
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
    // The bound is one below the 30 set above, and a missing key reads as 0 and fails.
    EXPECT_GE(saved().value("meters", 0), 29) << "the best was written when the window went";
}

// play() expects one trace line for each frame asked for, and this run stops long before its 100,
// so the command is built by hand.
TEST_F(LifecyclePlayTest, TheBackKeyOnTheStartMenuClosesTheGame) {
    std::ofstream(dir_ / "input.txt") << "5 key escape down\n6 key escape up\n";
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && " + vs::play::quoted(VS_BINARY) +
                      " run --data-dir data --input input.txt --frames 100 >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::play::readFile(dir_ / "err.txt");
    json summary = json::parse(vs::play::readFile(dir_ / "out.txt"));
    // Frames count from 0, so a key down in frame 5 gives six frames, 0 to 5; an ignored key would
    // give 100.
    EXPECT_EQ(summary["frames"], 6) << "the run ends with the frame the key went down in";
}

TEST_F(LifecyclePlayTest, AnUnknownWindowEventIsABadLine) {
    std::ofstream(dir_ / "input.txt") << "5 window sideways\n";
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && " + vs::play::quoted(VS_BINARY) +
                      " run --input input.txt --frames 10 >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, so the exit code has to be taken out of it first.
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
    // The second case's height of 900 is the one the first case keeps, yet 960 is expected for it:
    // one bad value costs the whole stored size, not just its own field.
    for (const Case& c : {Case{R"({"windowX": 30, "windowY": 40, "windowWidth": 600, "windowHeight": 900})", 600, false},
                          Case{R"({"windowX": "left", "windowWidth": 20, "windowHeight": 900})", 540, true}}) {
        vs::play::fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "settings.json") << c.stored;
        std::string cmd = "cd " + vs::play::quoted(dir_.string()) +
                          " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s INT 2 " + vs::play::quoted(VS_BINARY) +
                          " play --data-dir data --seed 1 >out.txt 2>err.txt";
        // timeout exits with 124 when it had to stop the program, so the status says little here;
        // the log and the saved settings are checked instead.
        [[maybe_unused]] int status = std::system(cmd.c_str());
        std::string err = vs::play::readFile(dir_ / "err.txt");
        EXPECT_EQ(err.find("window place is damaged") != std::string::npos, c.warns) << err;
        json saved = this->saved();
        EXPECT_EQ(saved.value("windowWidth", 0), c.width) << saved.dump();
        EXPECT_EQ(saved.value("windowHeight", 0), c.warns ? 960 : 900);
    }
}

// Under a real window manager the frame's title bar and border lie around the window: the place
// kept must be the one the window comes back to, launch after launch, not one frame lower each time.
TEST_F(LifecyclePlayTest, UnderAWindowManagerTheWindowComesBackToTheSamePlace) {
    if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0) {
        // dev.sh installs both; only a build made some other way may lack them, and never CI's.
        if (std::getenv("CI")) FAIL() << "needs Xvfb and openbox (packages.txt)";
        GTEST_SKIP() << "needs Xvfb and openbox";
    }
    // A display of its own, and a window manager on it; both are ended by their ids.
    const std::string dir = vs::play::quoted(dir_.string());
    // Xvfb picks a free display itself and writes its number to descriptor 3, which the shell
    // sends to display.txt. It runs in the background so that std::system returns, and its id is
    // kept for the kill below.
    ASSERT_EQ(std::system(("cd " + dir +
                           " && (Xvfb -displayfd 3 -screen 0 1080x1920x24 3>display.txt >/dev/null 2>&1 & echo $! >xvfb.pid)")
                              .c_str()),
              0);
    std::string display;
    vs::test::settleUntil(
        [&] {
            // The number ends in a newline, which has to go before it is joined into DISPLAY=:N.
            display = vs::play::readFile(dir_ / "display.txt");
            while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
            return !display.empty();
        },
        std::chrono::seconds(5), std::chrono::milliseconds(50));
    const std::string env = "DISPLAY=:" + display + " HOME=" + dir + " XDG_CONFIG_HOME=" + dir + " ";
    // An empty display is not asserted on yet: leaving the test here would skip the kills below
    // and leave Xvfb running.
    if (!display.empty()) std::system(("cd " + dir + " && (" + env + "openbox >/dev/null 2>&1 & echo $! >openbox.pid)").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vs::play::fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json")
        << R"({"windowX": 1, "windowY": 215, "windowWidth": 540, "windowHeight": 960})";
    std::vector<std::pair<int, int>> places;
    // The second launch starts from the settings the first one saved, so an error adds up: if y
    // were saved 20 pixels too low each time, the places would read 235 and then 255.
    for (int launch = 0; launch < 2 && !display.empty(); ++launch) {
        std::string cmd = "cd " + dir + " && " + env + "SDL_AUDIODRIVER=dummy timeout -s INT 3 " + vs::play::quoted(VS_BINARY) +
                          " play --data-dir data --seed 1 >out.txt 2>err.txt";
        [[maybe_unused]] int status = std::system(cmd.c_str());
        json saved = this->saved();
        places.emplace_back(saved.value("windowX", -1), saved.value("windowY", -1));
    }
    for (const char* pidFile : {"openbox.pid", "xvfb.pid"}) {
        const int pid = std::atoi(vs::play::readFile(dir_ / pidFile).c_str());
        // atoi gives 0 for an empty file, and kill with 0 would signal the test's own process
        // group.
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display";
    const std::vector<std::pair<int, int>> expected{{1, 215}, {1, 215}};
    EXPECT_EQ(places, expected) << vs::play::readFile(dir_ / "err.txt");
}

}  // namespace
