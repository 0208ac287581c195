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

// Submitted runs, verified before they are ranked:
//   POST /vaultspire-php/public/runs/ticket  {"secret"}                     -> 201 {"ticket","seed"}
//   POST /vaultspire-php/public/runs         {"secret","replay"[,"ticket"]} -> 202 {"id","status":"queued"}
//   GET  /vaultspire-php/public/runs/{id}    -> {"id","status"[,"height","board","rank","offline"][,"reason"]}
// status: queued | verified | rejected | unverifiable. The store keeps only the secret's hash.
// A name belongs to the install whose run first reached a board under it; another install's
// run under that name gets 409.
void addRunRoutes(Router& router, ScoreStore& store, ServerSettings settings = {});

// Makes the tables runs need (once per process, safe beside other processes). Throws StoreError.
void prepareRunTables(ScoreStore& store);

// One job, as a worker holds it.
struct RunJob {
    std::string id;
    std::string replay;
    std::string secretHash;
    std::optional<int64_t> ticketIssuedAt;  // seconds; none for a run played offline
    int64_t submittedAt = 0;
    int64_t attempts = 0;  // takes so far, this one included
};

// Takes the oldest waiting job, or one whose worker's lease ran out; nullopt when none waits.
std::optional<RunJob> takeRunJob(ScoreStore& store, const std::string& worker, const ServerSettings& settings);
// Ends a job with the verifier's answer: a verified run is ranked under its name (or rejected
// when the name is another install's, or its game time outran its ticket).
void finishRunJob(ScoreStore& store, const RunJob& job, const vs::VerifyResult& result, const ServerSettings& settings);
// Ends a job the verifier could not finish (it crashed or hung): rejected with `reason`.
void rejectRunJob(ScoreStore& store, const std::string& id, const std::string& reason);

// `vaultspire-server --verify`: `workers` processes that each keep a warm verifier and take jobs
// from the store until SIGTERM; a worker that crashes or hangs on a run costs only that run
// (rejected with the reason) and is started again. Returns the exit code.
int runVerifyWorkers(const std::string& db, int workers, const ServerSettings& settings, const std::string& assetsDir,
                     const std::function<bool()>& stopRequested);

}  // namespace vss
