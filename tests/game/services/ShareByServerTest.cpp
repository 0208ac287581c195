// Sharing through the score server, end to end: SHARE REPLAY uploads the last replay, another
// install opens it by its address, and the sharer's next sign-in hears of each open once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Text.h"
#include "game/services/PlayerId.h"
#include "game/services/Recorder.h"
#include "game/services/ReferralService.h"
#include "game/services/ShareReferralHandler.h"
#include "tests/game/GameFixture.h"
#include "tests/game/scores/TestServers.h"
#include "tests/support/Files.h"
#include "tests/support/Settle.h"

using namespace vs;
using namespace vs::test;

namespace {

namespace fs = std::filesystem;

class ShareByServer : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->settings().setString("name", "Ada");  // no name panel over the menu at sign-in
    }
    // Recorded frames, as the program hands them to the recorder.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            recorder().frameStarting(kFrame);
            engine->frame(kFrame);
        }
    }
    // Frames (with a little real time between them) until `ready`, 10 s at most.
    template <class F>
    bool playUntil(F ready) {
        return settleUntil(ready, std::chrono::seconds(10), [&] { play(1); });
    }
    Recorder& recorder() { return engine->module<Recorder>(); }
    std::string text(const char* name) { return engine->find(name)->get<Text>()->text; }
    // The replay file as the dialog shows it: its folder (shortened in the middle when long) over its name.
    static bool showsFile(const std::string& shown, const fs::path& file) {
        const std::string folder = file.parent_path().string() + "/";
        const size_t cut = shown.find('\n');
        if (cut == std::string::npos || shown.substr(cut + 1) != file.filename().string()) return false;
        const std::string top = shown.substr(0, cut);
        const size_t dots = top.find("\xE2\x80\xA6");
        if (dots == std::string::npos) return top == folder;
        return top.size() <= 42 && folder.starts_with(top.substr(0, dots)) && folder.ends_with(top.substr(dots + 3));
    }

    // `vaultspire replay WHAT --headless --data-dir HOME` as another install runs it (no HOME:
    // without --data-dir). The pref path of SDL points into xdg(), which it must leave alone.
    std::string openElsewhere(const std::string& what, const fs::path& home, int* code) {
        fs::path err = dataDir() / "other.err";
        std::string cmd = "XDG_DATA_HOME=" + quoted(xdg().string()) + " " + quoted(VS_BINARY) + " replay " + quoted(what) +
                          " --headless" + (home.empty() ? "" : " --data-dir " + quoted(home.string())) + " >/dev/null 2>" +
                          quoted(err.string());
        int status = std::system(cmd.c_str());
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return readFile(err);
    }
    fs::path xdg() const { return dataDir() / "xdg"; }
};

TEST_F(ShareByServer, AnUploadedReplayOpenedElsewhereIsHeardOfOnceAtTheSendersNextSignIn) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    ASSERT_GT(server.port(), 0);
    engine->settings().setString("scoreServer", server.base());
    recorder().attach(60);
    startRun();
    play(30);
    bullet().Lose();
    play(2);
    ASSERT_FALSE(recorder().lastReplay().empty());
    const std::string sender = playerId(engine->settings());

    auto* handler = object("World").get<ShareReferralHandler>();
    // The sign-in and the lost run's score are answered first, so that what goes out below is the share's alone.
    ASSERT_TRUE(playUntil([&] { return engine->module<HttpClient>().inFlight() == 0; }));
    std::string address;
    {
        LogCapture log;
        handler->Refer();
        EXPECT_TRUE(showsFile(text("FileText"), recorder().lastReplay())) << text("FileText") << ": the file is shown all along";
        EXPECT_EQ(text("AddressText"), "Uploading the replay...");
        handler->Refer();  // pressed again while it goes: the same upload
        EXPECT_EQ(engine->module<HttpClient>().inFlight(), 1u);
        ASSERT_TRUE(playUntil([&] { return text("AddressText") != "Uploading the replay..."; }));
        address = text("AddressText");
        ASSERT_EQ(std::count(address.begin(), address.end(), '\n'), 1) << "the id on a line of its own";
        address.erase(std::remove(address.begin(), address.end(), '\n'), address.end());
        EXPECT_TRUE(std::regex_match(address, std::regex(server.base() + "/vaultspire-php/public/replays/[0-9a-f]{32}")))
            << address;
        EXPECT_EQ(log.countStartingWith("clipboard: I climbed "), 3);
        EXPECT_EQ(log.lines.back(), "clipboard: " + ShareReferralHandler::shareText(recorder().lastHeight(), address));
    }
    {
        LogCapture log;
        handler->CloseShare();
        handler->Refer();  // shared again: the same address, no second upload
        EXPECT_EQ(engine->module<HttpClient>().inFlight(), 0u);
        EXPECT_EQ(log.lines,
                  std::vector<std::string>{"clipboard: " + ShareReferralHandler::shareText(recorder().lastHeight(), address)});
    }
    const std::string secret = existingShareSecret(engine->settings());
    ASSERT_EQ(secret.size(), 32u);
    EXPECT_EQ(readFile(recorder().lastReplay()).find(secret), std::string::npos) << "the secret never goes into a replay";

    // A headless check without a folder of its own writes none, and so tells no one.
    {
        int code = -1;
        std::string err = openElsewhere(address, {}, &code);
        ASSERT_EQ(code, 0) << err;
        EXPECT_EQ(err.find("ReceivedShareOpened"), std::string::npos) << err;
    }
    // Another install opens it by its address, twice: it is new the first time only.
    fs::path home = dataDir() / "other-home";
    struct Open {
        bool first;
    };
    for (Open o : {Open{true}, Open{false}}) {
        int code = -1;
        std::string err = openElsewhere(address, home, &code);
        ASSERT_EQ(code, 0) << err;
        std::string flag = o.first ? "true" : "false";
        EXPECT_NE(err.find("Got event: ReceivedShareOpened{sender: " + sender + ", firstLaunch: " + flag + "}\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("Installed from a referral from " + sender) != std::string::npos, o.first) << err;
    }
    EXPECT_FALSE(fs::exists(xdg())) << "a headless replay writes no folder but the one given";
    std::string receiver = nlohmann::json::parse(readFile(home / "settings.json")).value("playerId", "");
    ASSERT_FALSE(receiver.empty());
    ASSERT_NE(receiver, sender);

    // The sharer's next sign-in (every load of the scene signs in) tells of the open once.
    for (int signIn = 0; signIn < 2; ++signIn) {
        LogCapture log;
        world().Retry();
        play(2);
        // The sign-in's answer asks for the news; the frame after it arrives hands its events out.
        ASSERT_TRUE(playUntil([&] { return engine->module<HttpClient>().inFlight() == 0; }));
        play(2);
        std::vector<std::string> lines;
        for (const std::string& l : log.lines)
            if (l.find("SentShareOpened") != std::string::npos || l.find("installed the app") != std::string::npos)
                lines.push_back(l);
        std::vector<std::string> expected;
        if (signIn == 0)
            expected = {"Got event: SentShareOpened{receiver: " + receiver + ", firstLaunch: true}",
                        receiver + " installed the app from our referral"};
        EXPECT_EQ(lines, expected) << "sign-in " << signIn;
    }
}

TEST_F(ShareByServer, OfflineOrRefusedTheDialogSaysSoAndKeepsTheFile) {
    recorder().attach(60);
    startRun();
    play(10);
    bullet().Lose();
    play(2);
    const std::string file = recorder().lastReplay().string();
    ASSERT_FALSE(file.empty());
    auto* handler = object("World").get<ShareReferralHandler>();
    struct Case {
        const char* server;
        const char* says;
    };
    // Port 9 on the loopback: nobody listens there. The dialog says so in the player's words;
    // what the connection said goes to the log.
    for (Case c : {Case{"", "Not uploaded: no score server is set"},
                   Case{"http://127.0.0.1:9", "Not uploaded: the score server\ncannot be reached right now"}}) {
        engine->settings().setString("scoreServer", c.server);
        LogCapture log;
        handler->Refer();
        playUntil([&] { return text("AddressText") != "Uploading the replay..."; });
        EXPECT_EQ(text("AddressText"), c.says);
        EXPECT_TRUE(showsFile(text("FileText"), file)) << text("FileText");
        // As a 540x960 window shows it (half the canvas): big enough to read, not a one-line smear.
        for (const char* name : {"FileText", "AddressText"})
            EXPECT_GE(engine->find(name)->get<Text>()->layout({410, 50}, 0.5f).pixelSize, 17) << name;
        EXPECT_EQ(log.countStartingWith("clipboard: "), 1);
        EXPECT_TRUE(log.contains("clipboard: " + ShareReferralHandler::shareText(recorder().lastHeight(), file)))
            << "the share text names the file";
        if (c.server[0]) {
            EXPECT_TRUE(log.contains("share: the replay was not uploaded (Failed to connect to 127.0.0.1 port 9"));
        }
    }
}

// A shared replay that cannot be had is one line and exit code 2, whatever the server did.
TEST_F(ShareByServer, AnAddressThatGivesNoReplayIsOneLineAndExitTwo) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    HostileServer huge(Misbehaviour::TenMegabytes), broken(Misbehaviour::MalformedJson), reset(Misbehaviour::Reset),
        endless(Misbehaviour::EndlessBody);
    const std::string replays = "/vaultspire-php/public/replays/";
    const std::pair<std::string, std::string> cases[] = {
        {"an unknown id", server.base() + replays + std::string(32, '0')},
        {"the board, not a replay", server.base() + "/vaultspire-php/public/scores"},
        {"nobody listening", "http://127.0.0.1:9" + replays + "x"},
        {"ten megabytes", huge.base() + replays + "x"},
        {"an endless body", endless.base() + replays + "x"},
        {"broken JSON", broken.base() + replays + "x"},
        {"a reset connection", reset.base() + replays + "x"},
    };
    for (const auto& [what, address] : cases) {
        int code = -1;
        std::string err = openElsewhere(address, dataDir() / "other-home", &code);
        EXPECT_EQ(code, 2) << what << ": " << err;
        size_t errors = 0;
        for (size_t at = err.find("error:"); at != std::string::npos; at = err.find("error:", at + 1)) ++errors;
        EXPECT_EQ(errors, 1u) << what << ": " << err;
        EXPECT_NE(err.find("replay '" + address + "': "), std::string::npos) << what << ": " << err;
    }
}

}  // namespace
