/*
 * Decides whether the climb about to start can race a replay's ghost, and gets the track to race.
 * planGhost compares the replay's assets, scene and tower with the start options, fills in the
 * options left open, then asks ghostTrackOf for the track. That one prefers the track file beside
 * the replay and falls back on simulateGhostTrack, which plays the run through in an engine of its
 * own. A mismatch or a failed simulation ends in a one-line reason, not an exception.
 */
#include "app/GhostChoice.h"

#include <fstream>
#include <iterator>

#include "app/AppError.h"
#include "app/AssetsLocation.h"
#include "app/ReplayPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameModules.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/scores/Scoring.h"
#include "game/services/Recorder.h"
#include "game/services/ReplayShare.h"
#include "game/services/RunAssets.h"

namespace vs {

namespace fs = std::filesystem;

namespace {

// The scene a replay or an option names, as a comparable path.
std::string sceneOf(const std::string& scene, const fs::path& assets) {
    // An empty scene stands for the default one, so a replay without a scene name equals an option
    // that spells the default out. weakly_canonical accepts a file that does not exist, so a scene
    // missing here still compares.
    if (scene.empty()) return fs::weakly_canonical(defaultScene(assets)).string();
    if (fs::path(scene).is_absolute()) return fs::weakly_canonical(scene).string();
    return fs::weakly_canonical(sceneArgument(scene, assets)).string();
}

std::string describe(const Replay& r) {
    std::string who = r.playerName.empty() ? "a" : r.playerName + "'s";
    return who + " climb to " + std::to_string(r.maxHeight) + " m";
}

}  // namespace

// The checks run from the widest to the narrowest: assets, scene, then tower. Options are written
// only once the tower has matched, but before the track is made; if the track then fails, the
// climb still uses the replay's tower and scene, without a ghost.
GhostPlan planGhost(StartOptions& options) {
    GhostPlan plan;
    if (options.ghost.empty()) return plan;
    ReplayPlayer source(options.ghost);  // AppError(2) when it is no replay
    const Replay& replay = source.replay();
    fs::path assets = findAssetsDir();
    // Returns a copy of the plan as filled so far, so `tower` stays set when the refusal comes
    // after it was chosen.
    auto notRaced = [&](std::string why) {
        plan.why = "ghost '" + options.ghost + "' not raced: " + why;
        return plan;
    };
    // Other assets build another tower (and play the run otherwise): its ghost would climb through walls.
    if (!assets.empty() && !replay.assets.empty() && replay.assets != runAssetsHash(assets))
        return notRaced("it was recorded by a game with other assets, whose tower is not this one");
    if (!assets.empty() && !options.scene.empty() && sceneOf(options.scene, assets) != sceneOf(replay.scene, assets))
        return notRaced("it was recorded in the scene '" + replay.scene + "', this climb is '" + options.scene + "'");

    if (!replay.daily.empty()) {
        if (!options.daily.empty()) {
            // Two layers of optional: the outer one is empty when the text is not understood,
            // which refuses the ghost; the inner one is empty when no particular day is named,
            // which means the current day.
            std::optional<std::optional<daily::Day>> chosen = parseDailyArgument(options.daily);
            daily::Day day = chosen && *chosen ? **chosen : daily::dayOf(TowerChoice::systemNow());
            if (!chosen || daily::toText(day) != replay.daily)
                return notRaced("it climbed " + replay.daily + "'s tower, this climb is " + options.daily + "'s");
        } else if (options.seedChosen) {
            return notRaced("it climbed " + replay.daily + "'s daily tower, not the tower of --seed " +
                            std::to_string(options.seed));
        }
        // Either --daily was open or it already meant this day. Writing the replay's day down pins
        // it, so a climb started just before midnight does not move to the next tower.
        options.daily = replay.daily;
    } else {
        if (!replay.tower) return notRaced("it was recorded by an older game, whose towers cannot be raced");
        if (!options.daily.empty()) return notRaced("it climbed a tower of its own, not a daily one");
        // The seed is run through the same levelSeed step and its generator state compared with
        // the recorded one, as the replay keeps the tower as a state and not as a --seed value.
        if (options.seedChosen && Random(Random::levelSeed(options.seed)).state().a != replay.tower->a)
            return notRaced("it climbed another tower than --seed " + std::to_string(options.seed) + " builds");
        plan.tower = *replay.tower;
        if (!options.seedChosen) options.seed = replay.seed;
    }
    if (options.scene.empty()) options.scene = replay.scene;

    std::string why;
    // A replay fetched from an address has no file beside it, so the empty path sends ghostTrackOf
    // straight to the simulation.
    fs::path file = replayshare::isAddress(options.ghost) ? fs::path() : fs::path(options.ghost);
    std::optional<GhostTrack> track = ghostTrackOf(replay, file, why);
    if (!track) return notRaced(why);
    plan.track = std::make_shared<const GhostTrack>(std::move(*track));
    log::line("ghost: racing " + describe(replay) + (replay.daily.empty() ? "" : " on " + replay.daily + "'s tower"));
    return plan;
}

std::optional<GhostTrack> ghostTrackOf(const Replay& replay, const fs::path& file, std::string& why) {
    if (!file.empty()) {
        fs::path beside = ghostTrackBeside(file);
        std::error_code ec;
        // The size is checked before reading, so an oversized file is never loaded into memory;
        // like a missing one, it is passed over without a warning.
        if (fs::is_regular_file(beside, ec) && fs::file_size(beside, ec) <= GhostTrack::kMaxBytes) {
            std::ifstream in(beside, std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string fault;
            std::optional<GhostTrack> track = GhostTrack::decode(bytes, &fault);
            // A track of another run (its replay replaced) is no track of this one.
            if (track && track->height != replay.maxHeight) fault = "it is of another run";
            // `fault` can be set on a track that decoded well, by the height test above, so both
            // conditions are needed.
            if (track && fault.empty()) return track;
            log::warn("ghost track '" + beside.string() + "' not used: " + fault + "; playing its replay again instead");
        }
    }
    return simulateGhostTrack(replay, why);
}

std::optional<GhostTrack> simulateGhostTrack(const Replay& replay, std::string& why) {
    try {
        ReplayPlayer player(replay);
        registerAllTypes();
        // The engine is local to this call, so the replayed run shares no scene or modules with
        // the climb that will be played.
        GameEngine engine(player.config(true));
        // The log stays the climb's: a replay played again here is no news.
        struct Quiet {
            // The destructor puts the old sink back on every way out, including an exception from
            // a step. Being declared after the engine, it also runs before the engine is
            // destroyed.
            log::Sink previous = log::setSink([](const std::string&) {});
            ~Quiet() { log::setSink(previous); }
        } quiet;
        player.begin(engine);
        while (!player.done()) player.step(engine);
        const GhostTrackRecorder& recorder = engine.module<GhostTrackRecorder>();
        if (!recorder.started() || recorder.track().samples.empty()) {
            why = "its run never starts";
            return std::nullopt;
        }
        Object* world = engine.findWithTag("World");
        const Scoring* scoring = world ? world->get<Scoring>() : nullptr;
        // Copied, because the recorder belongs to the engine, which is gone when this function
        // returns.
        GhostTrack track = recorder.track();
        track.name = replay.playerName;
        // The height reached in this playback goes first; the replay's own figure serves only when
        // the scene has no scoring object.
        track.height = scoring ? scoring->maxHeight : replay.maxHeight;
        return track;
    } catch (const std::exception& e) {
        why = std::string("it could not be played again (") + e.what() + ")";
        return std::nullopt;
    }
}

}  // namespace vs
