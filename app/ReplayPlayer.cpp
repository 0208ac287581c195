/*
 * Rebuilds a recorded run in a fresh engine and steps through it. The constructors refuse a bad
 * action before any engine exists, config() describes the engine to build, begin() restores the
 * recorded state around the scene load, and step() then runs until done(). The frame counter and
 * the event cursor only move forward, so events must be stored in frame order. The headless entry
 * point follows this same order and adds watches, a trace and a summary.
 */
#include "app/ReplayPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <SDL.h>

#include "app/AppError.h"
#include "app/AssetsLocation.h"
#include "app/JsonText.h"
#include "app/PlayerInput.h"
#include "app/ReplayDownload.h"
#include "app/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Path.h"
#include "engine/net/HttpClient.h"
#include "game/GameModules.h"
#include "game/services/PlayerId.h"
#include "game/services/Recorder.h"
#include "game/services/ReferralService.h"
#include "game/services/ReplayShare.h"

namespace vs {

namespace fs = std::filesystem;

ReplayPlayer::ReplayPlayer(const std::string& file) : file_(file) {
    try {
        replay_ = replayshare::isAddress(file) ? Replay::parse(downloadReplay(file)) : Replay::load(file);
        for (const Replay::Event& e : replay_.events) checkPlayerAction(e.action);
    } catch (const ReplayError& e) {
        throw AppError(2, "replay '" + file + "': " + e.what());
    } catch (const LoadError& e) {
        throw AppError(2, "replay '" + file + "': " + e.what());
    }
}

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {
    try {
        for (const Replay::Event& e : replay_.events) checkPlayerAction(e.action);
    } catch (const LoadError& e) {
        throw AppError(2, e.what());
    }
}

std::string ReplayPlayer::where() const { return file_.empty() ? "" : "replay '" + file_ + "': "; }

EngineConfig ReplayPlayer::config(bool headless) const {
    StartOptions start;
    start.seed = replay_.seed;
    EngineConfig config = makeConfig(start, true, {replay_.screenWidth, replay_.screenHeight});
    config.dataDir.clear();
    config.headless = headless;
    config.replaying = true;
    return config;
}

void ReplayPlayer::begin(Engine& engine) {
    // Settings go in before the scene loads, so that whatever reads them during the load sees the
    // recorded values. The score server is blanked after this loop, so a recorded one cannot come
    // back.
    for (auto it = replay_.settings.begin(); it != replay_.settings.end(); ++it) {
        if (it->is_number_integer())
            engine.settings().setInt(it.key(), it->get<int>());
        else
            engine.settings().setString(it.key(), it->get<std::string>());
    }
    // Playing a run again is no new climb: nothing of it goes to the score server.
    engine.settings().setString("scoreServer", "");
    engine.setScreenSize({replay_.screenWidth, replay_.screenHeight});
    engine.random().setState(replay_.random);
    // A recorded tower state gives level building a random source of its own, set to that state;
    // without one, sharing is switched on and there is no second state to restore.
    engine.shareLevelRandom(!replay_.tower);
    if (replay_.tower) engine.levelRandom().setState(*replay_.tower);
    // Needed before the load too, so that anything reading the time while loading gets the
    // recorded clock.
    engine.time().setState(replay_.clock);
    std::string scene = (engine.config().assetsDir / "scenes" / (replay_.scene + ".json")).string();
    if (!fs::is_regular_file(scene)) throw AppError(2, where() + "its scene '" + replay_.scene + "' is not here");
    // The load leaves the clock as it was, so the recorded frame count is put back after it.
    loadStartScene(engine, scene);
    engine.time().setState(replay_.clock);
}

void ReplayPlayer::noticeOpening(Engine& engine, const fs::path& dir) {
    if (dir.empty() || replay_.playerId.empty()) return;
    // Asked before playerId() works on these settings: they are written through at once, and a
    // file made by that call would hide a first launch.
    bool first = !fs::exists(dir / "settings.json");  // nothing saved yet: this is the first launch
    Settings own(dir);
    std::string me = playerId(own);
    // Players who open their own replay are not counted as someone receiving a share.
    if (replay_.playerId == me) return;
    if (ReferralService* referrals = engine.findModule<ReferralService>())
        referrals->post({ReferralEvent::Kind::ReceivedShareOpened, first, replay_.playerId});
    // A replay from a local file stops here, since it has no server to tell.
    if (!replayshare::isAddress(file_)) return;
    std::string address = file_;
    while (address.ends_with('/')) address.pop_back();
    HttpLimits limits;
    limits.maxReplyBytes = 4096;  // the answer is one small object
    replayshare::reportOpen(engine.module<HttpClient>(), address, me, shareSecret(own), first, limits);
}

void ReplayPlayer::step(Engine& engine) {
    // Pending objects start first, so that the restored services and this frame's inputs meet
    // objects that are already running.
    engine.startPending();
    if (frame_ == 0) Recorder::restoreServices(engine, replay_.services);
    // With events at frames 7, 7 and 9, frame 7 applies both of its events in order and the cursor
    // then waits at the third until frame 9.
    while (nextEvent_ < replay_.events.size() && replay_.events[nextEvent_].frame == frame_) {
        try {
            applyPlayerAction(engine, replay_.events[nextEvent_].action);
        } catch (const LoadError& e) {
            throw AppError(2, where() + "frame " + std::to_string(frame_) + ": " + e.what());
        }
        ++nextEvent_;
    }
    engine.frame(replay_.frameTime(frame_));
    ++frame_;
}

int replayHeadless(const ReplayOptions& options) {
    auto wallStart = std::chrono::steady_clock::now();
    // A bad folder is refused here, before a download is spent on it.
    fs::path dataDir = options.dataDir.empty() ? fs::path() : checkedDataDir(options.dataDir);
    ReplayPlayer player(options.file);
    // The final 0 keeps a value that the caller's environment already has.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerAllTypes();
    GameEngine engine(player.config(true));
    player.begin(engine);
    // A file stays a quiet check; a shared replay's address is someone's share opened here,
    // told only for an install named by --data-dir: a headless check writes no other folder.
    if (replayshare::isAddress(options.file)) player.noticeOpening(engine, dataDir);
    checkWatches(engine, options.watches);
    std::unique_ptr<std::ofstream> trace = openTrace(options.traceFile);
    while (!player.done()) {
        // Read before step(), which advances the counter, so the trace line carries the number of
        // the frame just played.
        uint32_t frame = player.frame();
        player.step(engine);
        if (trace) {
            nlohmann::ordered_json line;
            line["frame"] = frame;
            line["time"] = static_cast<float>(engine.time().now());
            addWatches(line, engine, options.watches);
            *trace << jsonLine(line) << '\n';
        }
    }
    closeTrace(trace.get(), options.traceFile);
    printSummary(engine, player.replay().frames, wallStart, options.watches);
    return 0;
}

}  // namespace vs
