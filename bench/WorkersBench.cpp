// The score server with its verify workers at work, through the built program on SQLite: a read
// of the board while 4 workers verify runs, against the same read from a server whose 4 workers
// have nothing to do; and each worker's memory over its runs, against the 64 MB a worker may take
// and against itself after its first runs.
#include <curl/curl.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AssetsLocation.h"
#include "bench/Bench.h"
#include "bench/ServerProcess.h"

namespace vs::bench {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;
constexpr int kPlayers = 40;

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One keep-alive connection to a server, as a busy client holds it.
class Connection {
public:
    explicit Connection(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
    }
    ~Connection() { curl_easy_cleanup(curl_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The reply's body; throws unless the status is `want`.
    const std::string& request(const std::string& path, const std::string* post = nullptr, long want = 200) {
        body_.clear();
        std::string url = base_ + path;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        if (post) {
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, post->c_str());
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(post->size()));
        } else {
            curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        }
        long status = 0;
        if (curl_easy_perform(curl_) != CURLE_OK || (curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status), status != want))
            throw std::runtime_error("score server: " + path + " answered " + std::to_string(status) + ": " + body_);
        return body_;
    }

private:
    std::string base_;
    CURL* curl_;
    std::string body_;
};

// A short honest run as `vaultspire run` records it: start, the tutorial, then hold right until
// the gun is empty and the knight loses (about four seconds of play).
json recordRun(const fs::path& dir) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << R"({"name": "Ada"})";
    std::ofstream(dir / "input.txt") << "0 click StartButton\n1 click NextButton\n2 click PlayButton\n5 press right\n";
    std::string cmd = "cd '" + dir.string() + "' && '" + siblingProgram("vaultspire") +
                      "' run --data-dir data --seed 3 --frames 900 --input input.txt >out.txt 2>err.txt";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("the game did not record a run: " + cmd);
    for (const auto& e : fs::directory_iterator(dir / "data" / "replays"))
        if (e.path().extension() == ".json") {
            std::ifstream in(e.path());
            return json::parse(in);
        }
    throw std::runtime_error("the game wrote no replay");
}

// Sends `count` runs of the recorded one, under kPlayers names of as many installs.
void submit(Connection& c, const json& run, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
        json replay = run;
        replay["player"]["name"] = "Player " + std::to_string(i % kPlayers);
        std::string body =
            json{{"secret", "bench-install-secret-" + std::to_string(1000 + i % kPlayers)}, {"replay", replay}}.dump();
        c.request("/vaultspire-php/public/runs", &body, 202);
    }
}

// How many of the store's runs are in this state, read from the file beside the server (WAL lets
// a reader in beside the workers' writes).
int64_t countRuns(const fs::path& db, const char* status) {
    sqlite3* c = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(db.string().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(c, 2000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM runs WHERE status = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, status, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return n;
}

// Waits until `count` runs are decided; throws past `seconds`.
void waitDecided(const fs::path& db, int64_t count, double seconds) {
    for (auto until = Clock::now() + std::chrono::duration<double>(seconds);;) {
        int64_t done = countRuns(db, "verified") + countRuns(db, "rejected");
        if (done >= count) {
            if (countRuns(db, "rejected") > 0) throw std::runtime_error("a run of the bench was rejected");
            return;
        }
        if (Clock::now() > until)
            throw std::runtime_error("the workers decided " + std::to_string(done) + " of " + std::to_string(count) +
                                     " runs in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t child; in >> child;) out.push_back(child);
    return out;
}

// The server's verify workers: the children of its supervisor, its own child.
std::vector<pid_t> workersOf(const ServerProcess& server) {
    std::vector<pid_t> workers;
    for (pid_t supervisor : childrenOf(server.pid()))
        for (pid_t worker : childrenOf(supervisor)) workers.push_back(worker);
    return workers;
}

// Limits far past what one bench sends from one address and 40 installs.
struct SettingsFile {
    fs::path path;
    explicit SettingsFile(const fs::path& dir) : path(dir / "vaultspire-server.json") {
        std::ofstream(path) << R"({"runsPerInstallPerHour": 1000000, "runsPerAddressPerHour": 1000000,)"
                               R"( "nameClaimsPerInstallPerDay": 1000000, "nameClaimsPerAddressPerDay": 1000000})";
        setenv("VAULTSPIRE_SERVER_SETTINGS", path.c_str(), 1);
    }
    ~SettingsFile() { unsetenv("VAULTSPIRE_SERVER_SETTINGS"); }
};

}  // namespace

std::vector<Ratio> workerRatios(bool quick) {
    fs::path dir = fs::temp_directory_path() / ("vs_bench_workers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Clean {
        fs::path dir;
        ~Clean() { fs::remove_all(dir); }
    } clean{dir};
    const json run = recordRun(dir / "record");
    SettingsFile settings(dir);
    const fs::path idleDb = dir / "idle.sqlite", busyDb = dir / "busy.sqlite";
    const std::string workers = std::to_string(kWorkers);
    ServerProcess idle({"--db", idleDb.string(), "--workers", workers});
    ServerProcess busy({"--db", busyDb.string(), "--workers", workers});
    Connection idleClient(idle.base()), busyClient(busy.base());

    // The same board on both: one verified run of each player.
    submit(idleClient, run, kPlayers);
    submit(busyClient, run, kPlayers);
    waitDecided(idleDb, kPlayers, 120);
    waitDecided(busyDb, kPlayers, 120);
    std::vector<pid_t> pids = workersOf(busy);
    if (pids.size() != kWorkers) throw std::runtime_error("the busy server has " + std::to_string(pids.size()) + " workers");
    std::map<pid_t, size_t> warm;  // each worker's memory after its first runs (about ten each)
    for (pid_t p : pids) warm[p] = ServerProcess::residentBytesOf(p);

    // A queue that keeps all four at work while the board is read, and then for the memory.
    const int perWorker = quick ? 100 : 1000;
    const int queued = kWorkers * perWorker;
    submit(busyClient, run, queued, kPlayers);
    const std::string board = "/vaultspire-php/public/scores?limit=10";
    // The same rows read (ties are ordered by who was verified first, which differs between the two).
    auto scores = [](const std::string& body) {
        std::vector<int> out;
        for (const json& e : json::parse(body)) out.push_back(e["score"]);
        return out;
    };
    if (scores(idleClient.request(board)) != scores(busyClient.request(board)) || scores(idleClient.request(board)).size() != 10)
        throw std::runtime_error("the two boards differ");
    Pair t =
        timeInTurns([&] { busyClient.request(board); }, [&] { idleClient.request(board); }, quick ? 200 : 500, quick ? 3 : 5);
    const int64_t stillQueued = countRuns(busyDb, "queued");
    if (stillQueued < kWorkers) throw std::runtime_error("the workers ran out of runs while the board was read");

    waitDecided(busyDb, kPlayers + queued, 60.0 + queued * 2.0);
    size_t most = 0, grownWarm = 0, grownNow = 0;
    for (pid_t p : pids) {
        size_t now = ServerProcess::residentBytesOf(p);
        if (now == 0) throw std::runtime_error("a verify worker ended during the bench");
        most = std::max(most, now);
        if (grownWarm == 0 || static_cast<double>(now) / static_cast<double>(warm[p]) >
                                  static_cast<double>(grownNow) / static_cast<double>(grownWarm)) {
            grownWarm = warm[p];
            grownNow = now;
        }
    }
    const double mb = 1 << 20;
    char note[160];
    std::snprintf(note, sizeof note, "%d runs queued, %lld still waiting when the reads ended", queued,
                  static_cast<long long>(stillQueued));
    Ratio read{"board read, 4 workers verifying / idle", t.a, t.b, 1.5, note};
    Ratio memory{"verify worker memory after " + std::to_string(perWorker) + " runs / 64 MB", static_cast<double>(most) / mb, 64,
                 1.0, "the largest of the 4 workers, resident"};
    memory.unit = "MB";
    Ratio flat{"verify worker memory after " + std::to_string(perWorker) + " runs / after 10", static_cast<double>(grownNow) / mb,
               static_cast<double>(grownWarm) / mb, 1.05, "the worker that grew most, against itself once warm"};
    flat.unit = "MB";
    return {read, memory, flat};
}

}  // namespace vs::bench
