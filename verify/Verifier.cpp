#include "verify/Verifier.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/AppError.h"
#include "app/ReplayPlayer.h"
#include "app/Startup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameModules.h"
#include "game/combat/Bullet.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/scores/Scoring.h"
#include "game/services/Replay.h"
#include "game/services/RunAssets.h"
#include "protocol/Wire.h"
#include "verify/Plausibility.h"
#include "verify/RunBudget.h"

namespace vs {

namespace {

using Status = VerifyResult::Status;

VerifyResult refused(Status status, std::string reason) {
    VerifyResult r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

// The run's game time from its start (the menu before it is not the run), as the player's
// frames had it.
double runSeconds(const Replay& replay) {
    double seconds = 0;
    for (uint32_t f = replay.startFrame; f < replay.frames; ++f) seconds += replay.frameTime(f);
    return seconds;
}

// The game's own log lines would fill a worker's output with every run's "plus 0 bullets".
class QuietLog {
public:
    QuietLog() : previous_(log::setSink([](const std::string&) {})) {}
    ~QuietLog() { log::setSink(previous_); }

private:
    log::Sink previous_;
};

// The reason a replay that this game cannot read comes from a newer game, or empty.
std::string newerGame(std::string_view text) {
    // Only the top level is kept: what lies deeper is no matter here.
    nlohmann::json root = nlohmann::json::parse(
        text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 1; }, false);
    if (!root.is_object()) return {};
    auto version = root.find("version");
    if (root.value("format", "") != wire::kReplayFormat || version == root.end() || !version->is_number_unsigned() ||
        version->get<uint64_t>() <= static_cast<uint64_t>(wire::kReplayVersion))
        return {};
    return "recorded by a newer game (replay version " + std::to_string(version->get<uint64_t>()) + ")";
}

}  // namespace

struct Verifier::Warm {
    std::string assetsDir;
    std::string assetsHash;
};

Verifier::Verifier(std::string assetsDir) : warm_(std::make_unique<Warm>()) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerAllTypes();
    warm_->assetsDir = std::move(assetsDir);
    warm_->assetsHash = runAssetsHash(warm_->assetsDir);
}

Verifier::~Verifier() = default;

VerifyResult Verifier::verify(std::string_view replayJson, const VerifyLimits& limits) {
    RunBudget budget(limits);
    if (replayJson.size() > wire::kMaxSharedReplayBytes)
        return refused(Status::Rejected, "the replay is larger than " + std::to_string(wire::kMaxSharedReplayBytes) + " bytes");
    Replay replay;
    try {
        replay = Replay::parse(std::string(replayJson));
    } catch (const ReplayError& e) {
        // A newer game's replay is no fault of the run: a verifier of that game may judge it.
        if (std::string newer = newerGame(replayJson); !newer.empty()) return refused(Status::Unverifiable, newer);
        return refused(Status::Rejected, e.what());
    }
    if (replay.gameVersion != VS_GAME_VERSION)
        return refused(Status::Unverifiable,
                       "recorded by version " + replay.gameVersion + " of the game; this verifier is " + VS_GAME_VERSION);
    if (replay.assets.empty())
        return refused(Status::Unverifiable, "recorded by a game that did not say which assets shaped the run");
    if (replay.assets != warm_->assetsHash)
        return refused(Status::Unverifiable, "recorded with other assets than this verifier's");
    if (replay.frames > limits.maxFrames)
        return refused(Status::Rejected, "the run is longer than " + std::to_string(limits.maxFrames) + " frames");
    if (std::string why = implausibility(replay); !why.empty()) return refused(Status::Rejected, why);
    // A daily run ranks on its day's board only when it climbed that day's tower, the one every
    // player of the day climbs.
    std::optional<daily::Day> day = daily::parseDay(replay.daily);
    if (day) {
        Random::State tower = TowerChoice::towerOf(*day);
        // The tower is the level's own source; the run's other draws (shakes, splatters) may come
        // from any seed, as they do when the day is chosen from the start menu.
        if (!replay.tower || replay.tower->a != tower.a || replay.tower->b != tower.b)
            return refused(Status::Rejected, "it is not " + replay.daily + "'s tower");
    }

    QuietLog quiet;
    VerifyResult result;
    result.name = replay.playerName;
    result.gameSeconds = runSeconds(replay);
    try {
        ReplayPlayer player(replay);
        EngineConfig config;
        config.assetsDir = warm_->assetsDir;
        config.seed = replay.seed;
        config.headless = true;
        config.screenSize = {replay.screenWidth, replay.screenHeight};
        config.replaying = true;
        GameEngine engine(config);
        // The ghost a board hands out is the one played here, never one a player sent.
        GhostTrackRecorder& track = engine.module<GhostTrackRecorder>();
        player.begin(engine);
        while (!player.done()) {
            player.step(engine);
            if (std::string over = budget.overAfterFrame(); !over.empty()) return refused(Status::Rejected, over);
        }
        Object* world = engine.findWithTag("World");
        Scoring* scoring = world ? world->get<Scoring>() : nullptr;
        Object* knight = engine.findWithTag("Player");
        Bullet* bullet = knight ? knight->get<Bullet>() : nullptr;
        if (!scoring || !bullet) return refused(Status::Rejected, "its scene keeps no score");
        result.height = scoring->maxHeight;
        result.board = scoring->board.empty() ? "tower" : scoring->board;
        if (day) result.board = daily::boardOf(result.board, *day);
        if (!bullet->lost) return refused(Status::Rejected, "the run does not end in a loss");
        if (track.started()) result.ghostTrack = track.encode(replay.playerName, result.height);
        if (result.height != replay.maxHeight)
            return refused(Status::Rejected, "it claims " + std::to_string(replay.maxHeight) +
                                                 " m, but played again it reaches " + std::to_string(result.height) + " m");
    } catch (const AppError& e) {
        return refused(Status::Rejected, e.what());
    } catch (const std::bad_alloc&) {
        return refused(Status::Rejected, "the run ran out of memory");
    } catch (const std::exception& e) {
        return refused(Status::Rejected, std::string("the run could not be played again: ") + e.what());
    }
    result.status = Status::Verified;
    return result;
}

}  // namespace vs
