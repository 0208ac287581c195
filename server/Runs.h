#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Router.h"
#include "server/ScoreStore.h"
#include "server/ServerSettings.h"
#include "verify/Verifier.h"

namespace vss {

// Submitted runs, verified before they are ranked, and the names they are ranked under:
//   POST /vaultspire-php/public/runs/ticket  {"secret"}                     -> 201 {"ticket","seed"}
//   POST /vaultspire-php/public/runs         {"secret","replay"[,"ticket"]} -> 202 {"id","status":"queued"}
//   GET  /vaultspire-php/public/runs/{id}    -> {"id","status"[,"height","board","rank","offline","name"][,"reason"]}
//   POST /vaultspire-php/public/names        {"secret","name"}              -> 200 {"name","freed"}
// status: queued | verified | rejected | unverifiable. The store keeps only the secret's hash.
// An install holds one name: the first verified run under a name binds it, and a rename (the
// names route, or a verified run under a new name) frees the old one and takes its entries along.
// Another install's run or rename under a held name gets 409.
void addRunRoutes(Router& router, ScoreStore& store, ServerSettings settings = {});

// Makes the tables runs, names and rate limits need (once per process, safe beside other
// processes; a database from an older server gains what it lacks). Throws StoreError.
void prepareRunTables(ScoreStore& store);

// One job, as a worker holds it.
struct RunJob {
    std::string id;
    std::string worker;  // who holds its lease: only they may end it
    std::string replay;
    std::string secretHash;
    std::optional<int64_t> ticketIssuedAt;  // seconds; none for a run played offline
    int64_t submittedAt = 0;
    int64_t attempts = 0;  // takes so far, this one included
};

// Takes the oldest waiting job, or one whose lease ran out; nullopt when none waits.
std::optional<RunJob> takeRunJob(ScoreStore& store, const std::string& worker, const ServerSettings& settings);
// Gives the job `settings.jobLeaseSeconds` more while `worker` still holds it; false when it does not.
bool renewRunJob(ScoreStore& store, const std::string& id, const std::string& worker, const ServerSettings& settings);
// Ends a job with the verifier's answer: a verified run is ranked under its install's name (or
// rejected when the name is another install's, or its game time outran its ticket; a daily run
// uploaded after its day stays verified, on no board). Nothing happens when the job's lease
// went to another worker meanwhile.
void finishRunJob(ScoreStore& store, const RunJob& job, const vs::VerifyResult& result, const ServerSettings& settings);
// Ends a job the verifier could not finish (it crashed or hung): rejected with `reason`.
void rejectRunJob(ScoreStore& store, const std::string& id, const std::string& worker, const std::string& reason);

// Drops decided runs sent more than `runsKeptDays` before `now` (unix seconds), but for those
// holding a board's top place, and tickets a day old; how many runs went. Throws StoreError.
int64_t forgetOldRuns(ScoreStore& store, const ServerSettings& settings, int64_t now);

// The ghost track of a verified run (its bytes as the verifier gave them); nullopt for a run
// that is unknown or not verified. Throws StoreError.
std::optional<std::string> verifiedGhostTrack(ScoreStore& store, const std::string& runId);

// `vaultspire-server --verify`: `workers` processes that each keep a warm verifier and take jobs
// from the store until SIGTERM; a worker that crashes or hangs on a run costs only that run
// (rejected with the reason) and is started again; one killed from outside gives its run back.
// The workers end with their supervisor. Returns the exit code.
int runVerifyWorkers(const std::string& db, int workers, const ServerSettings& settings, const std::string& assetsDir,
                     const std::function<bool()>& stopRequested);

}  // namespace vss
