// The game sends each lost run to the score server, which plays it again before it ranks it:
// the lose screen says "Checking your run…" and then the rank; a name another install holds is
// refused with the server's words on the lose screen and in the name panel; runs lost while the
// server is away are kept (the best of each board) and sent at the next launch that reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "app/Runner.h"
#include "app/Startup.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Text.h"
#include "game/GameModules.h"
#include "game/run/PlayerInfo.h"
#include "game/scores/Leaderboard.h"
#include "game/scores/RunSubmitter.h"
#include "game/services/Recorder.h"
#include "tests/server/ServerProgram.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Start, both tutorial pages, then hold right until the gun is empty and he lands.
constexpr const char* kLoseARun = "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";

// A line as the player reads it: long ones are broken over two lines on the screen.
std::string flat(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string textOf(vs::Engine& engine, const std::string& name) {
    vs::Object* o = engine.find(name);
    vs::Text* t = o ? o->get<vs::Text>() : nullptr;
    return t ? flat(t->text) : "<no " + name + ">";
}

// A panel's own line (several panels have a "Hint" or a "RunCheck").
std::string lineIn(vs::Engine& engine, const std::string& panel, const std::string& child) {
    for (vs::Object* o : engine.objects())
        if (o->name == panel)
            for (vs::Object* c : o->transform.children())
                if (c->name == child)
                    if (vs::Text* t = c->get<vs::Text>()) return flat(t->text);
    return "<no " + panel + "/" + child + ">";
}

// One install of the game, headless, playing one run in a data folder of its own.
class Install {
public:
    // `daily`: the climb of that day (YYYY-MM-DD) in place of a fresh tower.
    Install(const fs::path& dataDir, const std::string& server, const std::string& name, const std::string& daily = {}) {
        vs::registerAllTypes();
        vs::StartOptions start;
        start.dataDir = dataDir.string();
        start.seed = 3;
        start.daily = daily;
        vs::EngineConfig config = vs::makeConfig(start, true, {1080, 1920});
        engine_ = std::make_unique<vs::GameEngine>(config);
        engine_->settings().setString("scoreServer", server);
        engine_->settings().setString("name", name);
        vs::prepareClimbs(*engine_, start, true);
        recorder().attach(60);
        vs::loadStartScene(*engine_, vs::scenePath(start, config));
    }

    vs::Engine& engine() { return *engine_; }
    vs::Recorder& recorder() { return engine_->module<vs::Recorder>(); }

    // Plays the run to its loss, then on (in real time, for the server's answers) until the lose
    // screen's check line says more than "Checking…", or 30 s have passed. The line.
    std::string loseAndWaitForTheCheck() {
        vs::InputScript script = vs::InputScript::parse(kLoseARun, "lose");
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (uint64_t frame = 0; std::chrono::steady_clock::now() < until; ++frame) {
            step(&script, frame);
            if (frame > 900 && recorder().replaysWritten() == 0) return "<the run was not lost>";
            if (!engine_->find("RunCheck")) continue;  // the lose screen is not up yet
            std::string line = textOf(*engine_, "RunCheck");
            if (!line.empty() && line != vs::RunSubmitter::kChecking) return line;
            if (recorder().replaysWritten() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return textOf(*engine_, "RunCheck");
    }

    // Frames in real time until `done` holds or 30 s have passed.
    template <class F>
    bool runUntil(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            step(nullptr, 0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    void step(vs::InputScript* script, uint64_t frame) {
        engine_->startPending();
        if (script)
            script->applyFrame(*engine_, frame, [this](const vs::InputEvent& e) {
                recorder().input(json::array({"input", e.source}));
            });
        recorder().frameStarting(1.0f / 60);
        engine_->frame(1.0f / 60);
    }

    std::unique_ptr<vs::GameEngine> engine_;
};

class VerifiedBoardPlayTest : public ::testing::Test {
protected:
    // The real server on SQLite, which plays the submitted runs again itself.
    void startServer() {
        server_ = std::make_unique<vss::test::ServerProgram>(dir_.string(), std::vector<std::string>{"--port", "0"});
        std::string line = server_->firstLine();
        ASSERT_NE(line.rfind(':'), std::string::npos) << line;
        port_ = std::stoi(line.substr(line.rfind(':') + 1));
        base_ = "http://127.0.0.1:" + std::to_string(port_);
    }
    json board() {
        httplib::Client client("127.0.0.1", port_);
        auto reply = client.Get("/vaultspire-php/public/scores?limit=10");
        return reply ? json::parse(reply->body, nullptr, false) : json();
    }

    vs::test::TempDir dir_{"verified_board"};
    std::unique_ptr<vss::test::ServerProgram> server_;
    int port_ = 0;
    std::string base_;
};

TEST_F(VerifiedBoardPlayTest, ALostRunIsCheckedAndRankedAndANameTakenIsRefusedClearly) {
    startServer();
    int height = 0;
    {
        Install ada(dir_ / "ada", base_, "Ada");
        EXPECT_EQ(ada.loseAndWaitForTheCheck(), "Checked: rank 1 on the board");
        height = ada.recorder().lastHeight();
    }
    ASSERT_GT(height, 0);
    json rows = board();
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << rows;
    EXPECT_EQ(rows[0]["name"], "Ada");
    EXPECT_EQ(rows[0]["score"], height);

    // Another install under the same name: the server's 409, on the lose screen and in the name panel.
    Install other(dir_ / "other", base_, "Ada");
    std::string line = other.loseAndWaitForTheCheck();
    EXPECT_NE(line.find("Not ranked: "), std::string::npos) << line;
    EXPECT_NE(line.find("another player"), std::string::npos) << line;
    other.engine().findComponent<vs::PlayerInfo>()->OpenUi();
    ASSERT_TRUE(other.runUntil([&] {
        return lineIn(other.engine(), "NamePanel", "Hint").find("another player") != std::string::npos;
    })) << lineIn(other.engine(), "NamePanel", "Hint");
}

TEST_F(VerifiedBoardPlayTest, RunsLostOfflineAreKeptAndSentWhenTheServerAnswers) {
    // A daily climb and a climb of its own, both lost offline: each is kept for its own board.
    const fs::path unsent = dir_ / "away" / "unsent";
    for (const char* day : {"2025-03-01", ""}) {
        Install away(dir_ / "away", "http://127.0.0.1:9", "Bea", day);  // nothing listens there
        EXPECT_EQ(away.loseAndWaitForTheCheck(), "Offline: this run is sent when the server answers") << day;
    }
    ASSERT_TRUE(fs::exists(unsent / "tower.json"));
    ASSERT_TRUE(fs::exists(unsent / "daily-2025-03-01.json"));
    startServer();
    // The next launch reaches the server: the kept runs go, and the board shows a check.
    Install back(dir_ / "away", base_, "Bea");
    back.engine().findComponent<vs::Leaderboard>()->Open();
    ASSERT_TRUE(back.runUntil([&] { return lineIn(back.engine(), "LeaderboardPanel", "RunCheck").starts_with("Checked"); }))
        << lineIn(back.engine(), "LeaderboardPanel", "RunCheck");
    ASSERT_TRUE(back.runUntil([&] { return fs::is_empty(unsent); })) << "both taken";
    json rows = board();
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << rows;
    EXPECT_EQ(rows[0]["name"], "Bea");
}

}  // namespace
