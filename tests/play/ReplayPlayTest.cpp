// Replays: a run recorded as the window records it (frames of varying length, the player's
// actions through the one door) plays back headless frame for frame; `vaultspire run` makes
// replays that `vaultspire replay --headless` reproduces; damaged or hostile files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/PlayerInput.h"
#include "app/ReplayPlayer.h"
#include "app/Runner.h"
#include "engine/core/Engine.h"
#include "engine/data/Path.h"
#include "game/GameModules.h"
#include "game/services/Recorder.h"
#include "tests/play/PlayRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using ReplayPlayTest = vs::play::PlayRun;

// Both paths serve twice: readPath takes them inside this process, and the built game gets them as
// --watch arguments, which then name the values in its trace and summary.
const char* const kKnight = "Knight.position";
const char* const kHeight = "World.Scoring.maxHeight";

// What a frame looked like, for comparing a run with its replay.
json sample(vs::Engine& engine) {
    // The order matters to the caller: index 3, the lose screen, is read by position at the end of
    // the window test. The object count catches a spawn or removal that the watched values would
    // not show.
    return json::array({vs::readPath(engine, kKnight), vs::readPath(engine, "Player.Bullet.bullets"),
                        vs::readPath(engine, kHeight), vs::readPath(engine, "LoseScreen.active"), engine.objectCount()});
}

fs::path madeReplay(const fs::path& dir) { return vs::test::replayIn(dir / "data" / "replays"); }

// The player's actions of one frame, as the window would hand them over.
std::vector<json> actionsAt(int frame) {
    // Frames without a case hand over nothing, so a held key stays held: right goes down in frame
    // 3 and comes up in frame 20, in the same frame as the escape that pauses.
    switch (frame) {
        case 0: return {json::array({"input", "click StartButton"})};
        case 1: return {json::array({"input", "click NextButton"})};
        case 2: return {json::array({"input", "click PlayButton"})};
        case 3: return {json::array({"key", "right", true})};
        case 20: return {json::array({"key", "right", false}), json::array({"key", "escape", true})};  // pause
        case 21: return {json::array({"key", "escape", false})};
        case 50: return {json::array({"input", "click ResumeButton"})};
        // The last two numbers match the 540 by 960 screen the test sets. Both coordinates have
        // exact binary fractions, so the floats hold them without rounding.
        case 55: return {json::array({"pointer", "down", 0, 500.5f, 900.25f, 540, 960})};
        // Held right until the gun is empty and he lands: the run is lost.
        case 56: return {json::array({"pointer", "up", 0, 500.5f, 900.25f, 540, 960}), json::array({"key", "right", true})};
        default: return {};
    }
}

// Plays a run in one engine with a recorder attached, then feeds the finished file to a second
// engine and compares a sample of every frame. Any state the recording fails to carry shows up as
// the first frame that differs.
TEST_F(ReplayPlayTest, AWindowRunWithUnevenFramesReplaysFrameForFrame) {
    // These outlive the block below, which destroys the recording engine before the playing one is
    // built.
    std::vector<json> live;
    fs::path replayFile;
    int made = 0;
    {
        vs::registerAllTypes();
        vs::StartOptions start;
        start.dataDir = (dir_ / "data").string();
        start.seed = 11;
        vs::EngineConfig config = vs::makeConfig(start, true, {540, 960});
        vs::GameEngine engine(config);
        engine.setScreenSize({540, 960});
        vs::Recorder& recorder = engine.module<vs::Recorder>();
        recorder.attach(0);
        vs::loadStartScene(engine, vs::scenePath(start, config));
        // The loop ends as soon as the recorder has a finished replay; 900 is only the cap for a
        // run that is never lost.
        for (int frame = 0; frame < 900 && recorder.lastReplay().empty(); ++frame) {
            // Each frame keeps one order: pending starts, the player's actions, the frame's length
            // to the recorder, the step, the sample. The replayed frame has to come out the same
            // as one made this way.
            engine.startPending();
            for (json& a : actionsAt(frame)) vs::playerAction(engine, a);
            // Uneven frames, rounded as the window rounds them.
            float dt = vs::Replay::fromUnits(vs::Replay::toUnits(1.0 / 60 + (frame % 7) * 0.0023));
            // Lengths run from about 16.7 ms (frame % 7 is 0) to about 30.5 ms (frame % 7 is 6).
            // The recorder and the engine get the same rounded value; if the engine stepped by the
            // unrounded one, the replay could drift from the run.
            recorder.frameStarting(dt);
            engine.frame(dt);
            live.push_back(sample(engine));
        }
        // Read while the engine, and the recorder that belongs to it, still exist.
        replayFile = recorder.lastReplay();
        made = recorder.recordingsMade();
    }
    // The message may index live[100] because it is built only on failure, and an empty path means
    // that all 900 frames ran.
    ASSERT_FALSE(replayFile.empty()) << "the run was not lost within 900 frames: " << live[100].dump() << live.back().dump();
    EXPECT_EQ(made, 1) << "pause and resume keep one recording";
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir_ / "data" / "replays"), fs::directory_iterator{},
                            [](const fs::directory_entry& e) { return e.path().extension() == ".json"; }),
              1)
        << "one replay (its ghost track beside it)";

    vs::ReplayPlayer player(replayFile.string());
    ASSERT_EQ(player.replay().frames, live.size());
    EXPECT_EQ(player.replay().startFrame, 0u);
    EXPECT_EQ(player.replay().fps, 0.0) << "window frames keep their own times";
    // The second engine takes its configuration from the replay, not from the one built above, so
    // seed and settings have to come through the file.
    vs::GameEngine engine(player.config(true));
    player.begin(engine);
    std::vector<json> again;
    while (!player.done()) {
        player.step(engine);
        again.push_back(sample(engine));
    }
    // The sizes must agree first, since the loop below indexes one list by the length of the
    // other. That loop stops at the first difference, because later frames would mostly repeat it.
    ASSERT_EQ(again.size(), live.size());
    for (size_t f = 0; f < live.size(); ++f) ASSERT_EQ(again[f], live[f]) << "frame " << f;
    EXPECT_EQ(vs::readPath(engine, kHeight), player.replay().maxHeight);
    EXPECT_TRUE(live.back()[3].get<bool>()) << "the replay ends on the lost run";
}

// `run` records into its --data-dir; the replay gives the same height and frames, every time.
TEST_F(ReplayPlayTest, ARunsReplayReproducesItHeadless) {
    // Right is never released. The run goes on to 600 frames for the trace, while its replay ends
    // earlier, so only the front of the trace is compared.
    std::vector<json> trace =
        play("0 click StartButton\n1 click NextButton\n2 click PlayButton\n3 press right\n", 600, {kHeight, kKnight});
    std::vector<fs::path> replays;
    for (const auto& e : fs::directory_iterator(dir_ / "data" / "replays"))
        if (e.path().extension() == ".json") replays.push_back(e.path());
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_LT(fs::file_size(replays[0]), 4000u);

    // Two rounds over the same file and folder, so a replay that changed either in a way that
    // matters would fail the second time.
    for (int time = 0; time < 2; ++time) {
        std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && " + vs::play::quoted(VS_BINARY) + " replay " +
                          vs::play::quoted(replays[0].string()) + " --headless --watch " + kHeight + " --watch " + kKnight +
                          " --trace again.jsonl >again.txt 2>againerr.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::play::readFile(dir_ / "againerr.txt");
        json summary = json::parse(vs::play::readFile(dir_ / "again.txt"));
        json replay = json::parse(vs::play::readFile(replays[0]));
        int frames = summary["frames"].get<int>();
        ASSERT_EQ(frames, replay["frames"].get<int>());
        // Keeps the replay's frames inside the 600 trace entries indexed below, and shows that the
        // recording closed before the run's end.
        ASSERT_LT(frames, 600);
        EXPECT_EQ(summary[kHeight], replay["result"]["maxHeight"]);
        EXPECT_EQ(replay["settings"].value("pixelPerfect", -1), 1)
            << "a default the browser build does not share is kept in the replay: " << replay["settings"].dump();
        // The last replayed frame is frames - 1: a replay of 240 frames ends on trace[239].
        EXPECT_EQ(summary[kHeight], trace[static_cast<size_t>(frames - 1)][kHeight]);
        std::istringstream lines(vs::play::readFile(dir_ / "again.jsonl"));
        int f = 0;
        // Whole trace lines are compared, so both runs must watch the same paths.
        for (std::string line; std::getline(lines, line); ++f)
            ASSERT_EQ(json::parse(line), trace[static_cast<size_t>(f)]) << "frame " << f;
        // A trace that broke off early would pass the loop above; the count catches it.
        EXPECT_EQ(f, frames);
    }
}

TEST_F(ReplayPlayTest, DamagedOrHostileReplaysAreRefusedWithOneLine) {
    play("0 click StartButton\n1 click NextButton\n2 click PlayButton\n3 press right\n", 300, {});
    fs::path made = madeReplay(dir_);
    const std::string good = vs::play::readFile(made);
    const json base = json::parse(good);
    // Changes one top-level key of a genuine replay, so that a refusal comes from that key and not
    // from some other damage.
    auto with = [&](const char* key, json value) {
        json r = base;
        r[key] = std::move(value);
        return r.dump();
    };
    json deep = json::array();
    for (int i = 0; i < 100; ++i) deep = json::array({deep});
    // The first string only names the case in failure messages; the second is the file's full
    // text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "this is not a replay"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"a newer game's", with("version", 99)},
        {"another format", with("format", "something-else")},
        {"too many frames", with("frames", 1u << 30)},
        {"a long name", with("player", {{"name", std::string(5000, 'a')}, {"id", "x"}})},
        {"a scene outside the game", with("scene", "../../../etc/passwd")},
        {"an event past the end", with("events", json::array({json::array({100000, "key", "right", true})}))},
        {"deeply nested", with("events", json::array({json::array({0, "input", deep})}))},
        {"an unknown verb", with("events", json::array({json::array({0, "explode"})}))},
        {"a bad input line", with("events", json::array({json::array({0, "input", "click NoSuchButton"})}))},
        {"frame times of the wrong count", [&] { json r = base; r.erase("fps"); r["dt"] = "AAAA"; return r.dump(); }()},
        {"a bad clock", with("clock", {{"scale", 1}, {"now", "soon"}})},
        // What no player does: write the game's values, call its operations, name a file.
        {"a value of the game written", with("sets", json::array({json::array({"Player.Bullet.maxBullets", 1000000000})}))},
        {"an operation called", with("events", json::array({json::array({0, "input", "call World.Scoring.ShareToTW"})}))},
        {"a value set by a line",
         with("events", json::array({json::array({0, "input", "set World.Scoring.appStoreLink=\"file:///etc/passwd\""})}))},
        {"a scene file of its own", with("scene", "/tmp/scene.json")},
        {"an overflowing advertising counter", with("services", {{"ads", {{"DeathNumber", 2147483647}}}})},
        {"a setting past a whole number", with("settings", {{"meters", 1ll << 40}})},
        {"time running fast", with("clock", {{"scale", 8}, {"now", 0}, {"unscaledNow", 0}, {"accumulator", 0}, {"frame", 0}})},
    };
    for (const auto& [what, text] : cases) {
        fs::path file = dir_ / "hostile.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::string cmd = vs::play::quoted(VS_BINARY) + " replay " + vs::play::quoted(file.string()) + " --headless >" +
                          vs::play::quoted((dir_ / "h.out").string()) + " 2>" + vs::play::quoted((dir_ / "h.err").string());
        int status = std::system(cmd.c_str());
        // A crash is no refusal: the game must exit by itself, and with code 2.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << what << ": status " << status;
        std::string err = vs::play::readFile(dir_ / "h.err");
        // The game's own log lines may come first; the refusal is one line.
        size_t errors = 0;
        for (size_t at = err.find("error:"); at != std::string::npos; at = err.find("error:", at + 1)) ++errors;
        EXPECT_EQ(errors, 1u) << what << ": " << err;
        EXPECT_NE(err.find("hostile.json"), std::string::npos) << what << ": " << err;
    }
}

// A replay comes from anyone: played in the window, the buttons it presses open no address (a
// stand-in browser opener on the PATH would leave a mark).
TEST_F(ReplayPlayTest, PlayingAReplayOpensNoAddress) {
    play("0 click StartButton\n1 click NextButton\n2 click PlayButton\n3 press right\n", 300, {});
    json replay = json::parse(vs::play::readFile(madeReplay(dir_)));
    json events = json::array({json::array({0, "input", "click PrivacyButton"})});
    // The added click belongs to frame 0 and goes in ahead of the recorded events, so the list
    // stays in frame order.
    for (const json& e : replay["events"]) events.push_back(e);
    replay["events"] = events;
    std::ofstream(dir_ / "clicks.json", std::ios::binary) << replay.dump();
    fs::create_directories(dir_ / "bin");
    for (const char* opener : {"xdg-open", "gio", "kde-open", "gnome-open"}) {
        std::ofstream(dir_ / "bin" / opener) << "#!/bin/sh\necho \"$@\" >> '" << (dir_ / "opened.txt").string() << "'\n";
        fs::permissions(dir_ / "bin" / opener, fs::perms::owner_all);
    }
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) + " && PATH=" + vs::play::quoted((dir_ / "bin").string()) +
                      ":\"$PATH\" XDG_DATA_HOME=" + vs::play::quoted((dir_ / "home").string()) + " " +
                      vs::play::quoted(VS_BINARY) + " replay clicks.json >c.out 2>c.err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::play::readFile(dir_ / "c.err");
    std::string err = vs::play::readFile(dir_ / "c.err");
    // The log line proves that the button was pressed and held back; the missing file alone would
    // also fit a click that never happened.
    EXPECT_NE(err.find("(not opened: a replay plays)"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "opened.txt")) << vs::play::readFile(dir_ / "opened.txt");
}

// Someone else's replay opened in the window is their share opened here, on this install's first launch.
TEST_F(ReplayPlayTest, OpeningSomeoneElsesReplayIsAReferral) {
    play("0 click StartButton\n1 click NextButton\n2 click PlayButton\n3 press right\n", 300, {});
    json replay = json::parse(vs::play::readFile(madeReplay(dir_)));
    // Another player's id is the only change, so the replay no longer counts as this install's
    // own.
    replay["player"]["id"] = "stranger42";
    std::ofstream(dir_ / "theirs.json", std::ios::binary) << replay.dump();
    // The recording above used the data folder, so nothing has yet run with this home folder, and
    // the event can report a first launch.
    std::string cmd = "cd " + vs::play::quoted(dir_.string()) +
                      " && XDG_DATA_HOME=" + vs::play::quoted((dir_ / "home").string()) + " " + vs::play::quoted(VS_BINARY) +
                      " replay theirs.json >w.out 2>w.err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << vs::play::readFile(dir_ / "w.err");
    std::string err = vs::play::readFile(dir_ / "w.err");
    EXPECT_NE(err.find("Got event: ReceivedShareOpened{sender: stranger42, firstLaunch: true}\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Installed from a referral from stranger42\n"), std::string::npos) << err;
}

}  // namespace
