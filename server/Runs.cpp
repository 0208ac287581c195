#include "server/Runs.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/Wire.h"
#include "server/ScoreRules.h"
#include "server/ShareRules.h"

namespace vss {

namespace {

using nlohmann::json;

std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string str(int64_t v) { return std::to_string(v); }
int64_t num(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

Reply unavailable(const std::exception& e) {
    std::cerr << "store: " << e.what() << std::endl;
    return errorReply(503, "the run store is unavailable");
}

// Counts one more of `kind` by `who` unless the last `window` seconds hold `limit` already; the
// seconds until one more is allowed when they do.
std::optional<int64_t> overLimit(ScoreStore& store, const std::string& kind, const std::string& who, int64_t limit,
                                 int64_t window) {
    int64_t t = now();
    std::vector<SqlRow> rows = store.sql("SELECT COUNT(*), MIN(at) FROM rate_events WHERE kind = ?1 AND who = ?2 AND at > ?3",
                                         {kind, who, str(t - window)});
    int64_t count = rows.empty() ? 0 : num(rows[0][0]);
    if (count >= limit) return std::max<int64_t>(1, num(rows[0][1]) + window - t);
    store.sql("INSERT INTO rate_events(kind, who, at) VALUES(?1, ?2, ?3)", {kind, who, str(t)});
    // Old events are of no use to any window: dropped as they pass.
    store.sql("DELETE FROM rate_events WHERE kind = ?1 AND who = ?2 AND at <= ?3", {kind, who, str(t - window)});
    return std::nullopt;
}

Reply tooMany(int64_t retryAfter) {
    Reply r = errorReply(429, "too many requests: try again in " + std::to_string(retryAfter) + " s");
    r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

// The install that owns `name`, if any.
std::optional<std::string> nameOwner(ScoreStore& store, const std::string& name) {
    std::vector<SqlRow> rows = store.sql("SELECT secret_hash FROM player_names WHERE name = ?1", {name});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

std::string nameTaken(const std::string& name) {
    return "the name \"" + name + "\" belongs to another player: choose another name";
}

std::optional<json> body(const RouteRequest& r, Reply& refusal, std::string& secretHashOut) {
    std::string fault;
    std::optional<json> b = parseBody(r.body, fault);
    if (!b) {
        refusal = errorReply(400, fault);
        return std::nullopt;
    }
    auto secret = b->find("secret");
    if (secret == b->end() || !secret->is_string() || !validSecret(secret->get_ref<const std::string&>())) {
        refusal = errorReply(400, "\"secret\" must be 16 to 128 letters, digits, '-' or '_'");
        return std::nullopt;
    }
    secretHashOut = secretHash(secret->get<std::string>());
    return b;
}

Reply ticket(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    Reply refusal;
    std::string hash;
    if (!body(r, refusal, hash)) return refusal;
    try {
        if (auto wait = overLimit(store, "run", "install:" + hash, settings.runsPerInstallPerHour, 3600)) return tooMany(*wait);
        uint32_t seed = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) throw StoreError("no random source");
        std::string id = randomReplayId();
        store.sql("INSERT INTO run_tickets(id, secret_hash, seed, issued_at) VALUES(?1, ?2, ?3, ?4)",
                  {id, hash, str(seed), str(now())});
        return Reply{201, text(json{{"ticket", id}, {"seed", seed}})};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply submit(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    Reply refusal;
    std::string hash;
    std::optional<json> b = body(r, refusal, hash);
    if (!b) return refusal;
    auto replay = b->find("replay");
    if (replay == b->end() || !replay->is_object()) return errorReply(400, "\"replay\" must be the run's replay, an object");
    std::string stored = text(*replay);
    if (stored.size() > vs::wire::kMaxSharedReplayBytes)
        return errorReply(413, "the replay is longer than " + std::to_string(vs::wire::kMaxSharedReplayBytes) + " bytes");
    std::string name;
    if (auto player = replay->find("player"); player != replay->end() && player->is_object())
        if (auto n = player->find("name"); n != player->end() && n->is_string()) name = n->get<std::string>();
    if (std::string fault = nameFault(name); !fault.empty()) return errorReply(400, "the replay's player " + fault);
    std::optional<std::string> ticketId;
    if (auto t = b->find("ticket"); t != b->end()) {
        if (!t->is_string() || !validReplayId(t->get_ref<const std::string&>()))
            return errorReply(400, "\"ticket\" is not one of this server's tickets");
        ticketId = t->get<std::string>();
    }
    try {
        if (auto owner = nameOwner(store, name); owner && *owner != hash) return errorReply(409, nameTaken(name));
        if (ticketId) {
            // A ticket is its install's, and good for one run.
            std::vector<SqlRow> used = store.sql(
                "UPDATE run_tickets SET used = 1 WHERE id = ?1 AND secret_hash = ?2 AND used = 0 RETURNING id",
                {*ticketId, hash});
            if (used.empty()) return errorReply(400, "\"ticket\" is not one of this install's unused tickets");
        }
        if (auto wait = overLimit(store, "run", "install:" + hash, settings.runsPerInstallPerHour, 3600)) return tooMany(*wait);
        if (auto wait = overLimit(store, "run", "address:" + r.peer, settings.runsPerAddressPerHour, 3600))
            return tooMany(*wait);
        std::string id = randomReplayId();
        store.sql("INSERT INTO runs(id, secret_hash, replay, ticket, status, submitted_at) VALUES(?1, ?2, ?3, ?4, 'queued', ?5)",
                  {id, hash, stored, ticketId.value_or(""), str(now())});
        return Reply{202, text(json{{"id", id}, {"status", "queued"}})};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply status(ScoreStore& store, const RouteRequest& r) {
    const std::string& id = r.params.at("id");
    if (!validReplayId(id)) return errorReply(404, "no such run");
    try {
        std::vector<SqlRow> rows =
            store.sql("SELECT status, reason, height, board, rank, ticket FROM runs WHERE id = ?1", {id});
        if (rows.empty()) return errorReply(404, "no such run");
        const SqlRow& row = rows[0];
        std::string state = row[0].value_or("queued");
        if (state == "verifying") state = "queued";  // a run being played again still waits, as its player sees it
        json reply{{"id", id}, {"status", state}};
        if (state == "verified") {
            reply["height"] = num(row[2]);
            reply["board"] = row[3].value_or("");
            reply["rank"] = num(row[4]);
            reply["offline"] = row[5].value_or("").empty();
        } else if (state == "rejected" || state == "unverifiable") {
            reply["reason"] = row[1].value_or("");
        }
        return Reply{200, text(reply)};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

void finish(ScoreStore& store, const std::string& id, const std::string& state, const std::string& reason, int64_t height,
            const std::string& board, int64_t rank) {
    std::string line = reason;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    store.sql("UPDATE runs SET status = ?2, reason = ?3, height = ?4, board = ?5, rank = ?6, lease_until = 0,"
              " replay = CASE WHEN ?2 = 'unverifiable' THEN replay ELSE '' END WHERE id = ?1",
              {id, state, line, str(height), board, str(rank)});
}

}  // namespace

void prepareRunTables(ScoreStore& store) {
    static const char* const kTables[] = {
        "CREATE TABLE IF NOT EXISTS runs(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, replay TEXT NOT NULL,"
        " ticket TEXT NOT NULL DEFAULT '', status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
        " height BIGINT NOT NULL DEFAULT 0, board TEXT NOT NULL DEFAULT '', rank BIGINT NOT NULL DEFAULT 0,"
        " submitted_at BIGINT NOT NULL, lease_until BIGINT NOT NULL DEFAULT 0, worker TEXT NOT NULL DEFAULT '',"
        " attempts BIGINT NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS runs_waiting ON runs(status, submitted_at)",
        "CREATE TABLE IF NOT EXISTS run_tickets(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, seed BIGINT NOT NULL,"
        " issued_at BIGINT NOT NULL, used BIGINT NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS player_names(name TEXT PRIMARY KEY, secret_hash TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS rate_events(kind TEXT NOT NULL, who TEXT NOT NULL, at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS rate_events_who ON rate_events(kind, who, at)",
    };
    // Processes starting together on one PostgreSQL make the tables one at a time.
    store.sql("SELECT 1", {}, "SELECT pg_advisory_lock(7316002)");
    try {
        for (const char* t : kTables) store.sql(t, {});
    } catch (...) {
        store.sql("SELECT 1", {}, "SELECT pg_advisory_unlock(7316002)");
        throw;
    }
    store.sql("SELECT 1", {}, "SELECT pg_advisory_unlock(7316002)");
}

void addRunRoutes(Router& router, ScoreStore& store, ServerSettings settings) {
    const std::string runs = std::string(vs::wire::kScoresPath).substr(0, std::string(vs::wire::kScoresPath).rfind('/')) + "/runs";
    router.add("POST", runs + "/ticket", [&store, settings](const RouteRequest& r) { return ticket(store, settings, r); });
    router.add("POST", runs, [&store, settings](const RouteRequest& r) { return submit(store, settings, r); });
    router.add("GET", runs + "/{id}", [&store](const RouteRequest& r) { return status(store, r); });
}

std::optional<RunJob> takeRunJob(ScoreStore& store, const std::string& worker, const ServerSettings& settings) {
    int64_t t = now();
    static const char* const kTake =
        "UPDATE runs SET status = 'verifying', worker = ?1, lease_until = ?2, attempts = attempts + 1"
        " WHERE id = (SELECT id FROM runs WHERE status = 'queued' OR (status = 'verifying' AND lease_until < ?3)"
        " ORDER BY submitted_at LIMIT 1)"
        " RETURNING id, replay, secret_hash, ticket, submitted_at, attempts";
    // Many workers on one database: each skips the rows another is taking.
    static const char* const kTakePostgres =
        "UPDATE runs SET status = 'verifying', worker = ?1, lease_until = ?2, attempts = attempts + 1"
        " WHERE id = (SELECT id FROM runs WHERE status = 'queued' OR (status = 'verifying' AND lease_until < ?3)"
        " ORDER BY submitted_at LIMIT 1 FOR UPDATE SKIP LOCKED)"
        " RETURNING id, replay, secret_hash, ticket, submitted_at, attempts";
    std::vector<SqlRow> rows = store.sql(kTake, {worker, str(t + settings.jobLeaseSeconds), str(t)}, kTakePostgres);
    if (rows.empty()) return std::nullopt;
    RunJob job{rows[0][0].value_or(""), rows[0][1].value_or(""), rows[0][2].value_or(""), std::nullopt,
               num(rows[0][4]), num(rows[0][5])};
    if (std::string ticketId = rows[0][3].value_or(""); !ticketId.empty()) {
        std::vector<SqlRow> t2 = store.sql("SELECT issued_at FROM run_tickets WHERE id = ?1", {ticketId});
        if (!t2.empty()) job.ticketIssuedAt = num(t2[0][0]);
    }
    return job;
}

void rejectRunJob(ScoreStore& store, const std::string& id, const std::string& reason) {
    finish(store, id, "rejected", reason, 0, "", 0);
}

void finishRunJob(ScoreStore& store, const RunJob& job, const vs::VerifyResult& result, const ServerSettings& settings) {
    using Status = vs::VerifyResult::Status;
    if (result.status == Status::Unverifiable) return finish(store, job.id, "unverifiable", result.reason, 0, "", 0);
    if (result.status != Status::Verified) return rejectRunJob(store, job.id, result.reason);
    if (job.ticketIssuedAt && result.gameSeconds > static_cast<double>(job.submittedAt - *job.ticketIssuedAt +
                                                                        settings.ticketSlackSeconds))
        return rejectRunJob(store, job.id, "the run's game time is longer than the time since its ticket");
    std::optional<std::string> board = parseBoard(result.board);
    if (!board) return rejectRunJob(store, job.id, "the run names no board of this server");
    if (!nameFault(result.name).empty()) return rejectRunJob(store, job.id, "the run's player name is not one the game allows");
    // The first verified run under a name binds it to its install.
    store.sql("INSERT INTO player_names(name, secret_hash) VALUES(?1, ?2) ON CONFLICT(name) DO NOTHING",
              {result.name, job.secretHash});
    if (nameOwner(store, result.name) != job.secretHash) return rejectRunJob(store, job.id, nameTaken(result.name));
    if (result.height < kMinScore) return finish(store, job.id, "verified", "", result.height, *board, 0);
    SaveResult saved = store.save(*board, result.name, std::min(result.height, kMaxScore));
    finish(store, job.id, "verified", "", result.height, *board, saved.rank);
}

namespace {

// One worker process: a warm verifier, jobs taken one at a time. It tells its supervisor the id
// of the job it starts, so a crash is pinned on that run.
[[noreturn]] void workerMain(const std::string& db, const ServerSettings& settings, const std::string& assetsDir,
                             int report) {
    try {
        std::unique_ptr<ScoreStore> store = openStore(db);
        vs::Verifier verifier(assetsDir);
        std::string name = "worker-" + std::to_string(::getpid());
        vs::VerifyLimits limits{settings.verifyMaxFrames, settings.verifyMaxCpuSeconds,
                            static_cast<size_t>(settings.verifyMaxMemoryBytes)};
        for (;;) {
            std::optional<RunJob> job = takeRunJob(*store, name, settings);
            if (!job) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // Taken and let go by workers that died on it before: the run itself is the trouble.
            if (job->attempts > 3) {
                rejectRunJob(*store, job->id, "the verifier could not finish this run");
                continue;
            }
            std::string line = job->id + "\n";
            if (write(report, line.data(), line.size()) < 0) _exit(1);
            vs::VerifyResult result = verifier.verify(job->replay, limits);
            finishRunJob(*store, *job, result, settings);
            if (write(report, "-\n", 2) < 0) _exit(1);
        }
    } catch (const std::exception& e) {
        std::cerr << "vaultspire-server: worker: " << e.what() << std::endl;
        _exit(1);
    }
}

struct Worker {
    pid_t pid = -1;
    int report = -1;  // read end of the worker's job line
    std::string line;
    std::string job;  // the job it is on, "" when none
    std::chrono::steady_clock::time_point since;
};

Worker startWorker(const std::string& db, const ServerSettings& settings, const std::string& assetsDir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_UNBLOCK, &all, nullptr);  // a worker ends on SIGTERM at once
        signal(SIGTERM, SIG_DFL);
        workerMain(db, settings, assetsDir, fds[1]);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    return {pid, fds[0], {}, {}, {}};
}

}  // namespace

int runVerifyWorkers(const std::string& db, int workers, const ServerSettings& settings, const std::string& assetsDir,
                     const std::function<bool()>& stopRequested) {
    std::unique_ptr<ScoreStore> store = openStore(db);
    prepareRunTables(*store);
    std::vector<Worker> all;
    for (int i = 0; i < workers; ++i) all.push_back(startWorker(db, settings, assetsDir));
    // A run that takes a worker this long is a hang, whatever the verifier's own CPU budget says.
    const auto hang = std::chrono::duration<double>(settings.verifyMaxCpuSeconds * 3 + 5);
    while (!stopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (Worker& w : all) {
            char chunk[256];
            ssize_t n;
            while ((n = read(w.report, chunk, sizeof chunk)) > 0) w.line.append(chunk, static_cast<size_t>(n));
            for (size_t end; (end = w.line.find('\n')) != std::string::npos; w.line.erase(0, end + 1)) {
                w.job = w.line.substr(0, end) == "-" ? "" : w.line.substr(0, end);
                w.since = std::chrono::steady_clock::now();
            }
            std::string reason;
            int status = 0;
            if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
                int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                // Killed from outside (an operator, a shutdown): the run is not at fault and waits again.
                if ((sig == SIGKILL || sig == SIGTERM) && !w.job.empty()) {
                    try {
                        store->sql("UPDATE runs SET status = 'queued', lease_until = 0 WHERE id = ?1 AND status = 'verifying'",
                                   {w.job});
                    } catch (const StoreError& e) {
                        std::cerr << "vaultspire-server: " << e.what() << std::endl;
                    }
                    w.job.clear();
                }
                reason = sig ? "the verifier crashed on this run (signal " + std::to_string(sig) + ")"
                             : "the verifier stopped on this run";
            } else if (!w.job.empty() && std::chrono::steady_clock::now() - w.since > hang) {
                kill(w.pid, SIGKILL);
                waitpid(w.pid, nullptr, 0);
                reason = "the verifier took too long on this run";
            } else {
                continue;
            }
            if (!w.job.empty()) {
                try {
                    rejectRunJob(*store, w.job, reason);
                } catch (const StoreError& e) {
                    std::cerr << "vaultspire-server: " << e.what() << std::endl;
                }
            }
            std::cerr << "vaultspire-server: a verify worker ended (" << reason << "); starting another" << std::endl;
            close(w.report);
            w = startWorker(db, settings, assetsDir);
        }
    }
    for (Worker& w : all) kill(w.pid, SIGTERM);
    for (Worker& w : all) {
        waitpid(w.pid, nullptr, 0);
        close(w.report);
    }
    return 0;
}

}  // namespace vss
