#include "server/Runs.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/DailySeed.h"
#include "protocol/Wire.h"
#include "server/RateLimits.h"
#include "server/ScoreRules.h"
#include "server/ShareRules.h"

namespace vss {

namespace {

using nlohmann::json;

std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string str(int64_t v) { return std::to_string(v); }
int64_t num(const std::optional<std::string>& v) { return v && !v->empty() ? std::stoll(*v) : 0; }

Reply unavailable(const std::exception& e) {
    std::cerr << "store: " << e.what() << std::endl;
    return errorReply(503, "the run store is unavailable");
}

constexpr int64_t kHour = 3600, kDay = 86'400;

// The install that holds `name`, if any.
std::optional<std::string> nameOwner(ScoreStore& store, const std::string& name) {
    std::vector<SqlRow> rows = store.sql("SELECT secret_hash FROM player_names WHERE name = ?1", {name});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

// The name an install holds now (the one it took last), and when it took it.
struct HeldName {
    std::string name;
    int64_t since = 0;
};
std::optional<HeldName> heldName(ScoreStore& store, const std::string& secretHash) {
    std::vector<SqlRow> rows = store.sql(
        "SELECT name, bound_at FROM player_names WHERE secret_hash = ?1 ORDER BY bound_at DESC, name LIMIT 1", {secretHash});
    if (rows.empty()) return std::nullopt;
    return HeldName{rows[0][0].value_or(""), num(rows[0][1])};
}

std::string nameTaken(const std::string& name) {
    return "the name \"" + name + "\" belongs to another player: choose another name";
}

// Makes `name` the install's one name: bound to it unless another install holds it (false), its
// other names freed and their entries moved to it. The names freed.
std::optional<std::vector<std::string>> takeName(ScoreStore& store, const std::string& name, const std::string& secretHash) {
    store.sql("INSERT INTO player_names(name, secret_hash, bound_at) VALUES(?1, ?2, ?3) ON CONFLICT(name) DO NOTHING",
              {name, secretHash, str(unixNow())});
    if (nameOwner(store, name) != secretHash) return std::nullopt;
    std::vector<std::string> freed;
    for (const SqlRow& row :
         store.sql("DELETE FROM player_names WHERE secret_hash = ?1 AND name <> ?2 RETURNING name", {secretHash, name})) {
        freed.push_back(row[0].value_or(""));
        store.renameEntries(freed.back(), name);
    }
    return freed;
}

// The limits on names an install takes: a first name or a rename counts once each.
std::optional<int64_t> overNameLimits(ScoreStore& store, const ServerSettings& settings, const std::string& secretHash,
                                      const std::string& peer) {
    if (auto wait = overLimit(store, "name", "install:" + secretHash, settings.nameClaimsPerInstallPerDay, kDay)) return wait;
    return overLimit(store, "name", "address:" + peer, settings.nameClaimsPerAddressPerDay, kDay);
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
        if (auto wait = overLimit(store, "run", "install:" + hash, settings.runsPerInstallPerHour, kHour)) return tooMany(*wait);
        if (auto wait = overLimit(store, "run", "address:" + r.peer, settings.runsPerAddressPerHour, kHour))
            return tooMany(*wait);
        uint32_t seed = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) throw StoreError("no random source");
        std::string id = randomReplayId();
        store.sql("INSERT INTO run_tickets(id, secret_hash, seed, issued_at) VALUES(?1, ?2, ?3, ?4)",
                  {id, hash, str(seed), str(unixNow())});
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
        std::optional<std::string> owner = nameOwner(store, name);
        if (owner && *owner != hash) return errorReply(409, nameTaken(name));
        if (ticketId) {
            // A ticket is its install's, and good for one run.
            std::vector<SqlRow> used =
                store.sql("UPDATE run_tickets SET used = 1 WHERE id = ?1 AND secret_hash = ?2 AND used = 0 RETURNING id",
                          {*ticketId, hash});
            if (used.empty()) return errorReply(400, "\"ticket\" is not one of this install's unused tickets");
        }
        if (auto wait = overLimit(store, "run", "install:" + hash, settings.runsPerInstallPerHour, kHour)) return tooMany(*wait);
        if (auto wait = overLimit(store, "run", "address:" + r.peer, settings.runsPerAddressPerHour, kHour))
            return tooMany(*wait);
        // A name nobody holds is taken by this run once it is verified: a name claim, counted at
        // the first run under it.
        if (!owner && store.sql("SELECT 1 FROM runs WHERE secret_hash = ?1 AND name = ?2 LIMIT 1", {hash, name}).empty())
            if (auto wait = overNameLimits(store, settings, hash, r.peer)) return tooMany(*wait);
        std::string id = randomReplayId();
        store.sql(
            "INSERT INTO runs(id, secret_hash, replay, ticket, status, submitted_at, name)"
            " VALUES(?1, ?2, ?3, ?4, 'queued', ?5, ?6)",
            {id, hash, stored, ticketId.value_or(""), str(unixNow()), name});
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
            store.sql("SELECT status, reason, height, board, rank, ticket, name FROM runs WHERE id = ?1", {id});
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
            reply["name"] = row[6].value_or("");
        }
        // A verified run that is on no board says why too ("the day is over").
        if (state != "queued" && !row[1].value_or("").empty()) reply["reason"] = row[1].value_or("");
        return Reply{200, text(reply)};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

Reply rename(ScoreStore& store, const ServerSettings& settings, const RouteRequest& r) {
    Reply refusal;
    std::string hash;
    std::optional<json> b = body(r, refusal, hash);
    if (!b) return refusal;
    auto n = b->find("name");
    std::string name = n != b->end() && n->is_string() ? n->get<std::string>() : "";
    if (std::string fault = nameFault(name); !fault.empty()) return errorReply(400, fault);
    try {
        std::optional<std::string> owner = nameOwner(store, name);
        if (owner && *owner != hash) return errorReply(409, nameTaken(name));
        std::optional<HeldName> held = heldName(store, hash);
        if (!held || held->name != name)
            if (auto wait = overNameLimits(store, settings, hash, r.peer)) return tooMany(*wait);
        std::optional<std::vector<std::string>> freed = takeName(store, name, hash);
        if (!freed) return errorReply(409, nameTaken(name));
        json reply{{"name", name}, {"freed", nullptr}};
        if (!freed->empty()) reply["freed"] = freed->front();
        return Reply{200, text(reply)};
    } catch (const std::exception& e) {
        return unavailable(e);
    }
}

// Ends the job as `state`, if `job.worker` still holds it. One line of reason, always.
bool finish(ScoreStore& store, const std::string& id, const std::string& worker, const std::string& state,
            const std::string& reason, int64_t height = 0, const std::string& board = {}, int64_t rank = 0,
            const std::string& name = {}, const std::string& ghost = {}, const std::string& assets = {}) {
    std::string line = reason;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    // The replay goes once the run is decided; one that waits for its version's verifier stays.
    return !store
                .sql(
                    "UPDATE runs SET status = ?2, reason = ?3, height = ?4, board = ?5, rank = ?6, lease_until = 0,"
                    " name = CASE WHEN ?8 = '' THEN name ELSE ?8 END, ghost = ?9, assets = ?10,"
                    " replay = CASE WHEN ?2 = 'unverifiable' THEN replay ELSE '' END"
                    " WHERE id = ?1 AND worker = ?7 AND status = 'verifying' RETURNING id",
                    {id, state, line, str(height), board, str(rank), worker, name, ghost, assets})
                .empty();
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> unbase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

// Whether a verified run of a daily board was begun that day: uploaded no earlier than the day
// began, and begun (its upload less its game time) before the day ended, give or take the slack.
bool withinItsDay(const std::string& board, int64_t uploadedAt, double gameSeconds, const ServerSettings& settings) {
    std::optional<vs::daily::DailyBoard> daily = vs::daily::parseBoard(board);
    if (!daily) return true;
    double begun = static_cast<double>(uploadedAt) - gameSeconds;
    return uploadedAt >= vs::daily::dayStart(daily->day) &&
           begun - static_cast<double>(settings.dailySlackSeconds) < static_cast<double>(vs::daily::dayEnd(daily->day));
}

}  // namespace

void prepareRunTables(ScoreStore& store) {
    static const char* const kTables[] = {
        "CREATE TABLE IF NOT EXISTS runs(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, replay TEXT NOT NULL,"
        " ticket TEXT NOT NULL DEFAULT '', status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
        " height BIGINT NOT NULL DEFAULT 0, board TEXT NOT NULL DEFAULT '', rank BIGINT NOT NULL DEFAULT 0,"
        " submitted_at BIGINT NOT NULL, lease_until BIGINT NOT NULL DEFAULT 0, worker TEXT NOT NULL DEFAULT '',"
        " attempts BIGINT NOT NULL DEFAULT 0, name TEXT NOT NULL DEFAULT '', ghost TEXT NOT NULL DEFAULT '',"
        " assets TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE IF NOT EXISTS run_tickets(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, seed BIGINT NOT NULL,"
        " issued_at BIGINT NOT NULL, used BIGINT NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS player_names(name TEXT PRIMARY KEY, secret_hash TEXT NOT NULL,"
        " bound_at BIGINT NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS rate_events(kind TEXT NOT NULL, who TEXT NOT NULL, at BIGINT NOT NULL)",
    };
    // Columns added since those tables first shipped, for a database made before them: the name a
    // run is ranked under, its ghost track (base64: the stores' statements bind text) and the assets
    // it was played on (its replay goes once decided), and when an install took its name.
    struct Later {
        const char* table;
        const char* column;
        const char* declaration;
    };
    static const Later kLater[] = {
        {"runs", "name", "TEXT NOT NULL DEFAULT ''"},
        {"runs", "ghost", "TEXT NOT NULL DEFAULT ''"},
        {"runs", "assets", "TEXT NOT NULL DEFAULT ''"},
        {"player_names", "bound_at", "BIGINT NOT NULL DEFAULT 0"},
    };
    static const char* const kIndexes[][2] = {
        {"runs_waiting", "CREATE INDEX IF NOT EXISTS runs_waiting ON runs(status, submitted_at)"},
        {"rate_events_who", "CREATE INDEX IF NOT EXISTS rate_events_who ON rate_events(kind, who, at)"},
        {"runs_install_name", "CREATE INDEX IF NOT EXISTS runs_install_name ON runs(secret_hash, name)"},
        {"player_names_install", "CREATE INDEX IF NOT EXISTS player_names_install ON player_names(secret_hash)"},
        {"run_tickets_age", "CREATE INDEX IF NOT EXISTS run_tickets_age ON run_tickets(issued_at)"},
    };
    // Processes starting together on one PostgreSQL make the tables one at a time.
    store.sql("SELECT 1", {}, "SELECT pg_advisory_lock(7316002)");
    try {
        for (const char* t : kTables) store.sql(t, {});
        for (const Later& c : kLater) {
            std::string pg = std::string(
                                 "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
                                 " AND table_name = '") +
                             c.table + "' AND column_name = '" + c.column + "'";
            std::string sqlite =
                std::string("SELECT 1 FROM pragma_table_info('") + c.table + "') WHERE name = '" + c.column + "'";
            if (!store.sql(sqlite, {}, pg.c_str()).empty()) continue;
            try {
                store.sql(std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.declaration, {});
            } catch (const StoreError&) {
                // On SQLite the server and its workers' supervisor start together: the other one added it.
                if (store.sql(sqlite, {}, pg.c_str()).empty()) throw;
            }
        }
        // Even an index that is there takes a lock that waits for every write to its table (every
        // run a worker is on, on PostgreSQL): only one that is missing is made.
        for (const auto& [name, make] : kIndexes)
            if (store
                    .sql("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", {name},
                         "SELECT 1 WHERE to_regclass(?1) IS NOT NULL")
                    .empty())
                store.sql(make, {});
    } catch (...) {
        store.sql("SELECT 1", {}, "SELECT pg_advisory_unlock(7316002)");
        throw;
    }
    store.sql("SELECT 1", {}, "SELECT pg_advisory_unlock(7316002)");
}

void addRunRoutes(Router& router, ScoreStore& store, ServerSettings settings) {
    const std::string runs = vs::wire::kRunsPath;
    router.add("POST", runs + "/ticket", [&store, settings](const RouteRequest& r) { return ticket(store, settings, r); });
    router.add("POST", runs, [&store, settings](const RouteRequest& r) { return submit(store, settings, r); });
    router.add("GET", runs + "/{id}", [&store](const RouteRequest& r) { return status(store, r); });
    router.add("POST", vs::wire::kNamesPath, [&store, settings](const RouteRequest& r) { return rename(store, settings, r); });
}

std::optional<RunJob> takeRunJob(ScoreStore& store, const std::string& worker, const ServerSettings& settings) {
    int64_t t = unixNow();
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
    RunJob job{rows[0][0].value_or(""), worker,         rows[0][1].value_or(""), rows[0][2].value_or(""), std::nullopt,
               num(rows[0][4]),         num(rows[0][5])};
    if (std::string ticketId = rows[0][3].value_or(""); !ticketId.empty()) {
        std::vector<SqlRow> t2 = store.sql("SELECT issued_at FROM run_tickets WHERE id = ?1", {ticketId});
        if (!t2.empty()) job.ticketIssuedAt = num(t2[0][0]);
    }
    return job;
}

bool renewRunJob(ScoreStore& store, const std::string& id, const std::string& worker, const ServerSettings& settings) {
    return !store
                .sql("UPDATE runs SET lease_until = ?3 WHERE id = ?1 AND worker = ?2 AND status = 'verifying' RETURNING id",
                     {id, worker, str(unixNow() + settings.jobLeaseSeconds)})
                .empty();
}

void rejectRunJob(ScoreStore& store, const std::string& id, const std::string& worker, const std::string& reason) {
    finish(store, id, worker, "rejected", reason);
}

void finishRunJob(ScoreStore& store, const RunJob& job, const vs::VerifyResult& result, const ServerSettings& settings) {
    using Status = vs::VerifyResult::Status;
    if (result.status == Status::Unverifiable) {
        finish(store, job.id, job.worker, "unverifiable", result.reason);
        return;
    }
    if (result.status != Status::Verified) return rejectRunJob(store, job.id, job.worker, result.reason);
    if (job.ticketIssuedAt &&
        result.gameSeconds > static_cast<double>(job.submittedAt - *job.ticketIssuedAt + settings.ticketSlackSeconds))
        return rejectRunJob(store, job.id, job.worker, "the run's game time is longer than the time since its ticket");
    std::optional<std::string> board = parseBoard(result.board);
    if (!board) return rejectRunJob(store, job.id, job.worker, "the run names no board of this server");
    if (!nameFault(result.name).empty())
        return rejectRunJob(store, job.id, job.worker, "the run's player name is not one the game allows");
    // Still this worker's, just before anything is ranked.
    if (!renewRunJob(store, job.id, job.worker, settings)) return;
    // The name it is ranked under: the run's own when the install holds it or may take it now; an
    // install that took another name since this run was sent ranks it under that one.
    std::string name = result.name;
    std::optional<HeldName> held = heldName(store, job.secretHash);
    if (held && held->name != name && job.submittedAt <= held->since) {
        name = held->name;
    } else if (!held || held->name != name) {
        if (!takeName(store, name, job.secretHash)) return rejectRunJob(store, job.id, job.worker, nameTaken(name));
    }
    std::string ghost = base64(result.ghostTrack);
    // The assets it was played on outlive its replay: a game of other assets races no ghost of it.
    const json played = json::parse(job.replay, nullptr, false);
    const json* hash = played.is_object() && played.contains("assets") ? &played["assets"] : nullptr;
    const std::string assets = hash && hash->is_string() ? hash->get<std::string>() : std::string();
    if (!withinItsDay(*board, job.submittedAt, result.gameSeconds, settings)) {
        finish(store, job.id, job.worker, "verified", "the day is over", result.height, "", 0, name, ghost, assets);
        return;
    }
    int64_t rank = 0;
    if (result.height >= kMinScore) rank = store.save(*board, name, std::min(result.height, kMaxScore)).rank;
    finish(store, job.id, job.worker, "verified", "", result.height, *board, rank, name, ghost, assets);
}

int64_t forgetOldRuns(ScoreStore& store, const ServerSettings& settings, int64_t now) {
    if (settings.runsKeptDays <= 0) return 0;
    // Decided runs past their days, a batch at a time (a busy day is millions of rows), but for
    // one that holds a board's top place: its ghost is what the day's players race.
    static const char* const kForget =
        "DELETE FROM runs WHERE id IN (SELECT id FROM runs r WHERE status IN ('verified', 'rejected')"
        " AND submitted_at < CAST(?1 AS BIGINT) AND NOT (status = 'verified' AND EXISTS ("
        " SELECT 1 FROM scores s WHERE s.board = r.board AND s.name = r.name AND s.score = r.height"
        " AND NOT EXISTS (SELECT 1 FROM scores u WHERE u.board = s.board"
        " AND (u.score > s.score OR (u.score = s.score AND u.reached < s.reached))))) LIMIT 5000) RETURNING 1";
    const std::string before = str(now - settings.runsKeptDays * kDay);
    int64_t gone = 0;
    for (size_t batch; (batch = store.sql(kForget, {before}).size()) > 0;) gone += static_cast<int64_t>(batch);
    // A ticket is for a run under way: a day on, no run can still be using it.
    store.sql("DELETE FROM run_tickets WHERE issued_at < CAST(?1 AS BIGINT)", {str(now - kDay)});
    return gone;
}

std::optional<std::string> verifiedGhostTrack(ScoreStore& store, const std::string& runId) {
    std::vector<SqlRow> rows = store.sql("SELECT ghost FROM runs WHERE id = ?1 AND status = 'verified'", {runId});
    if (rows.empty()) return std::nullopt;
    return unbase64(rows[0][0].value_or(""));
}

std::string verifiedRunAssets(ScoreStore& store, const std::string& runId) {
    std::vector<SqlRow> rows = store.sql("SELECT assets FROM runs WHERE id = ?1 AND status = 'verified'", {runId});
    return rows.empty() ? std::string() : rows[0][0].value_or("");
}

namespace {

// Worker names hold the machine too: workers of many machines share one database.
std::string workerName(pid_t pid) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return "worker-" + std::to_string(pid) + "@" + host;
}

// A worker's exit code when its store failed it (a database gone away): the run it was on is not at fault.
constexpr int kStoreGone = 3;

// One worker process: a warm verifier, jobs taken one at a time. It tells its supervisor the id
// of the job it starts, so a crash is pinned on that run.
[[noreturn]] void workerMain(const std::string& db, const ServerSettings& settings, const std::string& assetsDir, int report) {
    try {
        std::unique_ptr<ScoreStore> store = openStore(db);
        // A worker touches a few pages a run, and the system caches the file anyway: a small page
        // cache of its own keeps each worker's memory flat however large the database grows.
        store->sql("PRAGMA cache_size = -256", {}, "SELECT 1");
        vs::Verifier verifier(assetsDir);
        std::string name = workerName(::getpid());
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
                rejectRunJob(*store, job->id, name, "the verifier could not finish this run");
                continue;
            }
            std::string line = job->id + "\n";
            if (write(report, line.data(), line.size()) < 0) _exit(1);
            vs::VerifyResult result = verifier.verify(job->replay, limits);
            finishRunJob(*store, *job, result, settings);
            if (write(report, "-\n", 2) < 0) _exit(1);
        }
    } catch (const StoreError& e) {
        std::cerr << "vaultspire-server: worker: " << e.what() << std::endl;
        _exit(kStoreGone);
    } catch (const std::exception& e) {
        std::cerr << "vaultspire-server: worker: " << e.what() << std::endl;
        _exit(1);
    }
}

struct Worker {
    pid_t pid = -1;  // -1 while it waits to be started again
    std::chrono::steady_clock::time_point started;
    std::string name;
    int report = -1;  // read end of the worker's job line
    std::string line;
    std::string job;        // the job it is on, "" when none
    double cpuAtStart = 0;  // the worker's CPU seconds when it began the job
    double cpuLastSeen = 0;
    std::chrono::steady_clock::time_point lastProgress;  // when its CPU time last moved on
};

// A process's CPU seconds so far (all its threads); -1 when it cannot be read (it is gone).
double cpuSecondsOf(pid_t pid) {
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Worker startWorker(const std::string& db, const ServerSettings& settings, const std::string& assetsDir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t supervisor = ::getpid();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // A worker never outlives its supervisor: its runs would be nobody's to give back.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != supervisor) _exit(1);
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_UNBLOCK, &all, nullptr);  // a worker ends on SIGTERM at once
        signal(SIGTERM, SIG_DFL);
        // The game's audio start would otherwise make SIGTERM a quit event for a window it never has.
        setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
        workerMain(db, settings, assetsDir, fds[1]);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Worker w;
    w.pid = pid;
    w.started = std::chrono::steady_clock::now();
    w.name = workerName(pid);
    w.report = fds[0];
    return w;
}

}  // namespace

int runVerifyWorkers(const std::string& db, int workers, const ServerSettings& settings, const std::string& assetsDir,
                     const std::function<bool()>& stopRequested) {
    std::unique_ptr<ScoreStore> store = openStore(db);
    prepareRunTables(*store);
    std::vector<Worker> all;
    for (int i = 0; i < workers; ++i) all.push_back(startWorker(db, settings, assetsDir));
    // A hang, whatever the verifier's own CPU budget says: a run on which the worker spends this
    // much CPU time, or during which its CPU time stands still this long (stopped, blocked). Time
    // the worker waited for a core is no hang: on a busy machine a run takes longer, not more CPU.
    const double hangSeconds = settings.verifyMaxCpuSeconds * 3 + 5;
    const auto hang = std::chrono::duration<double>(hangSeconds);
    // Leases of the runs being verified are renewed well before they run out.
    const auto renewEvery = std::chrono::duration<double>(std::max<double>(1, static_cast<double>(settings.jobLeaseSeconds) / 3));
    auto renewed = std::chrono::steady_clock::now();
    auto logged = [](const std::exception& e) { std::cerr << "vaultspire-server: " << e.what() << std::endl; };
    bool stopping = false;
    auto stop = [&] { return stopping = stopping || stopRequested(); };
    while (!stop()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bool renewNow = std::chrono::steady_clock::now() - renewed > renewEvery;
        if (renewNow) renewed = std::chrono::steady_clock::now();
        for (Worker& w : all) {
            // One that ended soon after it started (its database is away) is started again a second later.
            if (w.pid < 0) {
                if (std::chrono::steady_clock::now() - w.started > std::chrono::seconds(1))
                    w = startWorker(db, settings, assetsDir);
                continue;
            }
            char chunk[256];
            ssize_t n;
            while ((n = read(w.report, chunk, sizeof chunk)) > 0) w.line.append(chunk, static_cast<size_t>(n));
            for (size_t end; (end = w.line.find('\n')) != std::string::npos; w.line.erase(0, end + 1)) {
                w.job = w.line.substr(0, end) == "-" ? "" : w.line.substr(0, end);
                w.cpuAtStart = w.cpuLastSeen = cpuSecondsOf(w.pid);
                w.lastProgress = std::chrono::steady_clock::now();
            }
            if (!w.job.empty())
                if (double cpu = cpuSecondsOf(w.pid); cpu > w.cpuLastSeen) {
                    w.cpuLastSeen = cpu;
                    w.lastProgress = std::chrono::steady_clock::now();
                }
            if (renewNow && !w.job.empty()) try {
                    renewRunJob(*store, w.job, w.name, settings);
                } catch (const StoreError& e) {
                    logged(e);
                }
            std::string reason;
            int status = 0;
            if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
                int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                bool storeGone = WIFEXITED(status) && WEXITSTATUS(status) == kStoreGone;
                // Killed from outside (an operator, a shutdown) or cut off from its store: the run is
                // not at fault and waits again.
                if ((sig == SIGKILL || sig == SIGTERM || storeGone) && !w.job.empty()) {
                    try {
                        store->sql(
                            "UPDATE runs SET status = 'queued', lease_until = 0"
                            " WHERE id = ?1 AND worker = ?2 AND status = 'verifying'",
                            {w.job, w.name});
                    } catch (const StoreError& e) {
                        logged(e);
                    }
                    w.job.clear();
                }
                if (w.job.empty())
                    reason = sig ? "it ended on signal " + std::to_string(sig) : storeGone ? "its store failed" : "it stopped";
                else
                    reason = sig ? "the verifier crashed on this run (signal " + std::to_string(sig) + ")"
                                 : "the verifier stopped on this run";
            } else if (!w.job.empty() &&
                       (w.cpuLastSeen - w.cpuAtStart > hangSeconds || std::chrono::steady_clock::now() - w.lastProgress > hang)) {
                kill(w.pid, SIGKILL);
                waitpid(w.pid, nullptr, 0);
                reason = "the verifier took too long on this run";
            } else {
                continue;
            }
            if (!w.job.empty()) {
                try {
                    rejectRunJob(*store, w.job, w.name, reason);
                } catch (const StoreError& e) {
                    logged(e);
                }
            }
            close(w.report);
            w.report = -1;
            bool soon = std::chrono::steady_clock::now() - w.started < std::chrono::seconds(1);
            w.pid = -1;
            if (stop()) break;  // a shutdown's signal reached the worker first
            std::cerr << "vaultspire-server: a verify worker ended (" << reason << "); starting another" << std::endl;
            if (!soon) w = startWorker(db, settings, assetsDir);
        }
    }
    for (Worker& w : all)
        if (w.pid > 0) kill(w.pid, SIGTERM);
    // A worker has nothing to save: one that is not gone in a few seconds is killed.
    const auto graceUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (Worker& w : all) {
        if (w.pid <= 0) continue;
        while (waitpid(w.pid, nullptr, WNOHANG) != w.pid) {
            if (std::chrono::steady_clock::now() > graceUntil) {
                kill(w.pid, SIGKILL);
                waitpid(w.pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(w.report);
        // Stopped mid-run: the run waits for the next worker rather than for its lease.
        if (!w.job.empty()) try {
                store->sql(
                    "UPDATE runs SET status = 'queued', lease_until = 0 WHERE id = ?1 AND worker = ?2 AND status = 'verifying'",
                    {w.job, w.name});
            } catch (const StoreError& e) {
                logged(e);
            }
    }
    return 0;
}

}  // namespace vss
