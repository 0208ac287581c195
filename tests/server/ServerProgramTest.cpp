// The vaultspire-server program as an operator meets it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "RecordedRun.h"
#include "ServerProgram.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace vss::test {
namespace {

namespace fs = std::filesystem;

// Runs the built server as a child process and judges it from outside, by its first output line,
// its HTTP replies, its exit codes and the files it leaves. With --port 0 the system picks the
// port, so a test has to read firstLine() and pass it to portOf() before it can send a request.
// The child works inside dir_, which is where its database, settings and log live; servers started
// one after another in a test therefore share them. dir_ belongs to the fixture and outlives the
// servers local to a test body.
class ServerProgramTest : public ::testing::Test {
protected:
    // The port from "listening on http://127.0.0.1:PORT", or 0.
    static int portOf(const std::string& line) {
        std::smatch m;
        // The whole line must match, so extra text gives 0 and callers stop on ASSERT_GT(port, 0).
        static const std::regex pattern(R"(^listening on http://127\.0\.0\.1:(\d+)$)");
        return std::regex_match(line, m, pattern) ? std::stoi(m[1]) : 0;
    }
    vs::test::TempDir dir_{"server_program"};
};

TEST_F(ServerProgramTest, ListensPrintsItsAddressStopsOnSigtermAndKeepsTheBoard) {
    const char* const kShare =
        R"({"secret":"0123456789abcdef0123","replay":{"format":"vaultspire-replay","version":1,"scene":"gameplay",)"
        R"("seed":1,"player":{"name":"Ada","id":"ada1"},"frames":3,"events":[]}})";
    std::string replayId;
    {
        // The inner block ends the first server before the second opens the same file, so whatever
        // the second one answers was read from disk.
        ServerProgram server(dir_.string(), {"--port", "0"});
        std::string line = server.firstLine();
        int port = portOf(line);
        ASSERT_GT(port, 0) << line;
        httplib::Client c("127.0.0.1", port);
        auto saved = c.Get("/vaultspire-php/public/scores/Ada/31");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->status, 200);
        // The program serves shared replays too, and keeps them in the same file.
        auto shared = c.Post("/vaultspire-php/public/replays", kShare, "text/plain");
        ASSERT_TRUE(shared);
        ASSERT_EQ(shared->status, 201) << shared->body;
        replayId = nlohmann::json::parse(shared->body)["id"].get<std::string>();
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_TRUE(fs::exists(dir_ / "scores.sqlite")) << "the default file is in the current folder";
    // Names the default file explicitly; the path is relative to the folder the child starts in.
    ServerProgram again(dir_.string(), {"--port", "0", "--db", "scores.sqlite", "--bind", "127.0.0.1"});
    int port = portOf(again.firstLine());
    ASSERT_GT(port, 0);
    auto claim = httplib::Client("127.0.0.1", port).Get("/vaultspire-php/public/scores/Ada/20");
    ASSERT_TRUE(claim);
    // A claim of 20 is below the kept 31, so the reply repeats the old best with improved false.
    // The text can be compared exactly because nlohmann::json writes object keys in sorted order.
    EXPECT_EQ(claim->body, R"({"id":1,"improved":false,"name":"Ada","rank":1,"score":31})") << "the claim was kept";
    auto board = httplib::Client("127.0.0.1", port).Get("/vaultspire-php/public/scores");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->body, "[]") << "and, never played again, it is on no board the game shows";
    auto replay = httplib::Client("127.0.0.1", port).Get(("/vaultspire-php/public/replays/" + replayId).c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    // Compared as parsed JSON, so spacing and key order do not matter. Only the replay part comes
    // back, not the secret sent beside it.
    EXPECT_EQ(nlohmann::json::parse(replay->body), nlohmann::json::parse(kShare)["replay"]);
    EXPECT_EQ(again.stop(), 0);
}

// On SQLite the one program serves and verifies: a submitted run comes back verified.
TEST_F(ServerProgramTest, OnSqliteTheServerPlaysSubmittedRunsAgainItself) {
    const nlohmann::json& replay = recordedRun();
    ASSERT_FALSE(replay.is_null());
    ServerProgram server(dir_.string(), {"--port", "0"});
    int port = portOf(server.firstLine());
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    nlohmann::json submission{{"secret", "ada-install-secret-0001"}, {"replay", replay}};
    auto sent = c.Post("/vaultspire-php/public/runs", submission.dump(), "text/plain");
    ASSERT_TRUE(sent);
    // 202 says the run was taken into the queue, not that it passed; the verdict has to be polled
    // for.
    ASSERT_EQ(sent->status, 202) << sent->body;
    std::string id = nlohmann::json::parse(sent->body)["id"];
    nlohmann::json state;
    // Waits about 10 s at most (200 times 50 ms). If the run is still queued then, the check below
    // fails and prints the server's log.
    for (int i = 0; i < 200; ++i) {
        state = nlohmann::json::parse(c.Get(("/vaultspire-php/public/runs/" + id).c_str())->body);
        if (state["status"] != "queued") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(state["status"], "verified") << state << "\n" << ServerProgram::log(dir_.string());
    EXPECT_EQ(state["height"], replay["result"]["maxHeight"]);
    EXPECT_EQ(server.stop(), 0);
}

// A server its parent leaves running (a killed test, a script that exits) holds nothing of the
// parent's: a lock the parent took is free once the parent lets go, a pipe it reads sees its end.
TEST_F(ServerProgramTest, ItKeepsNoDescriptorItsParentLeftOpen) {
    const std::string lockPath = (dir_ / "parent.lock").string();
    // Lock and pipe must exist before the server starts, or it would have nothing to inherit.
    // ServerProgram closes only its own pipe's ends in the child, so these descriptors pass
    // through exec.
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);  // inherited: no close-on-exec
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ServerProgram server(dir_.string(), {"--port", "0"});  // on SQLite: with its workers' processes
    ASSERT_GT(portOf(server.firstLine()), 0) << ServerProgram::log(dir_.string());
    // An flock lock belongs to the open file, which inherited descriptors share. Closing this copy
    // frees the lock only if no other process still holds one.
    close(lock);
    close(ends[1]);
    // Opening the path again makes a separate open file, whose lock request conflicts with the old
    // lock if that is still held; LOCK_NB makes it fail at once instead of blocking.
    int again = open(lockPath.c_str(), O_RDWR);
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0) << "the server keeps its parent's lock";
    close(again);
    pollfd readable{ends[0], POLLIN, 0};
    char byte = 0;
    // A read of 0 bytes means end of file, which comes only when every copy of the write end is
    // closed. The poll limits the wait to 5 s.
    EXPECT_TRUE(poll(&readable, 1, 5000) == 1 && read(ends[0], &byte, 1) == 0) << "the server keeps its parent's pipe open";
    close(ends[0]);
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(ServerProgramTest, BadArgumentsAndUnusableFilesEndItWithAnError) {
    // No signal is sent here: wait() gives the child about 5 s to end by itself. One that kept
    // serving would return -1 and be killed by the destructor. Bad arguments or settings exit with
    // 2, an unusable database with 1.
    EXPECT_EQ(ServerProgram(dir_.string(), {"--port", "70000"}).wait(), 2);
    EXPECT_EQ(ServerProgram(dir_.string(), {"--colour"}).wait(), 2);
    fs::create_directories(dir_ / "folder");
    EXPECT_EQ(ServerProgram(dir_.string(), {"--port", "0", "--db", "folder"}).wait(), 1);
    std::ofstream(dir_ / "junk.sqlite") << "this is not a database, just text that is long enough to be read";
    EXPECT_EQ(ServerProgram(dir_.string(), {"--port", "0", "--db", "junk.sqlite"}).wait(), 1);
    // Its settings file, read from the folder it starts in: a key it does not know, or a bad value.
    for (const char* settings : {R"({"runsPerHour": 5})", R"({"sharedReplayDays": "ten"})", "[1, 2"}) {
        // Opening truncates the file, so each round replaces the previous settings, and the
        // temporary stream is closed before the server starts.
        std::ofstream(dir_ / "vaultspire-server.json") << settings;
        EXPECT_EQ(ServerProgram(dir_.string(), {"--port", "0"}).wait(), 2) << settings;
    }
    // Valid settings replace the last bad ones, showing that the file's mere presence is not what
    // stopped the server.
    std::ofstream(dir_ / "vaultspire-server.json") << R"({"sharedReplayDays": 10, "verifyMaxCpuSeconds": 2.5})";
    ServerProgram tuned(dir_.string(), {"--port", "0"});
    EXPECT_NE(tuned.firstLine(), "");
    EXPECT_EQ(tuned.stop(), 0);
}

}  // namespace
}  // namespace vss::test
