/*
 * Fetches the ghost of the day's leader in two requests, the second started from the first one's
 * answer. The first asks for the day's board and takes the leader's run id from it; the second
 * fetches that run's track, which is decoded and raced in the slot named by mode and day. Both
 * answers hold the GhostRace only weakly and do nothing once it is gone. A failure at either step
 * is logged and leaves the climb without this ghost.
 */
#include "game/daily/DailyLeader.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/daily/DailyBoardReply.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrack.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/services/RunAssets.h"
#include "protocol/Wire.h"

namespace vs {

namespace {

// Answers may come while the engine ends (it finishes its requests first): they then find no race.
void fetchTrack(HttpClient& http, std::weak_ptr<GhostRace* const> watch, const ScoreServerSettings& settings,
                const std::string& run, const std::string& slot, const std::string& assets) {
    // A copy, so that the reply size allowed for a track applies to this request only; the board
    // was asked for with the settings' own limits.
    HttpLimits limits = settings.limits;
    limits.maxReplyBytes = GhostTrack::kMaxBytes;
    // Our assets hash goes along: a run played by a game of other assets climbed another tower.
    const std::string address =
        settings.base + wire::kRunsPath + "/" + run + "/ghost?assets=" + HttpClient::escapeSegment(assets);
    http.start(address, limits, [watch, slot](HttpReply reply) {
        std::shared_ptr<GhostRace* const> race = watch.lock();
        if (!race) return;
        // Status 409 is tested before the general case, or it would be logged as a bare "HTTP
        // 409". The text stays empty when all went well, and only then is the body decoded.
        std::string why = !reply.completed      ? reply.error
                          : reply.status == 409 ? "it was played by another build of the game"
                          : reply.status != 200 ? "HTTP " + std::to_string(reply.status)
                                                : std::string();
        std::optional<GhostTrack> track;
        if (why.empty()) track = GhostTrack::decode(reply.body, &why);
        if (!track) return log::warn("daily: no ghost of the day's leader (" + why + ")");
        (*race)->race(slot, std::make_shared<const GhostTrack>(std::move(*track)));
    });
}

}  // namespace

void DailyLeader::race(Engine& engine, const std::string& mode, daily::Day day) {
    GhostRace* race = engine.findModule<GhostRace>();
    HttpClient* http = engine.findModule<HttpClient>();
    const std::string key = slot(mode, day);
    // Nothing is asked when ghosts are not shown or when this slot already holds one, so starting
    // the scene again does not fetch the same track twice.
    if (!race || !http || !race->shown() || race->holds(key)) return;
    ScoreServerSettings settings = ScoreServerSettings::load(engine);
    // The order matters: firstAsk is reached only when there is a server to ask.
    if (settings.offline() || !race->firstAsk(key)) return;
    // Ghosts of other days' and modes' leaders go now, before the answer, so none of them climbs
    // along while it is awaited.
    race->clearSlots("daily:leader:", key);
    // One row is enough, since the run id is read from the reply's leader and not from its top
    // list.
    std::string address =
        settings.base + wire::kDailyPath + "/" + daily::toText(day) + "?board=" + HttpClient::escapeSegment(mode) + "&limit=1";
    std::weak_ptr<GhostRace* const> watch = race->watch();
    // Worked out here and captured by value, so the answers need nothing from the engine.
    const std::string assets = runAssetsHash(engine.config().assetsDir);
    http->start(address, settings.limits, [http, watch, settings, key, assets](HttpReply reply) {
        // Saves the second request when the race is already gone; fetchTrack's own answer checks
        // again, as the race may also end between the two.
        if (watch.expired()) return;
        std::string why = !reply.completed      ? reply.error
                          : reply.status != 200 ? "HTTP " + std::to_string(reply.status)
                                                : std::string();
        std::optional<DailyBoardReply> board;
        if (why.empty()) board = DailyBoardReply::parse(reply.body, why);
        if (!board) return log::warn("daily: no ghost of the day's leader (the board: " + why + ")");
        if (board->leaderRun.empty()) return;  // nobody verified on the board yet
        fetchTrack(*http, watch, settings, board->leaderRun, key, assets);
    });
}

}  // namespace vs
