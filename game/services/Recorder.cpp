#include "game/services/Recorder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/DurableFile.h"
#include "game/daily/DailyBests.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/run/SettingsScreen.h"
#include "game/scores/Scoring.h"
#include "game/services/AdService.h"
#include "game/services/Ads.h"
#include "game/services/PlayerId.h"
#include "game/services/RunAssets.h"
#include "protocol/ReplayContent.h"

namespace vs {

namespace fs = std::filesystem;

void Recorder::start(Engine& engine) {
    engine_ = &engine;
    if (RunOutcome* outcome = runOutcome(engine)) lost_ = outcome->onLost([this](auto) { stopRecording(); });
}

void Recorder::attach(double fixedFps) {
    fixedFps_ = fixedFps;
    attached_ = true;
}

void Recorder::sceneLoading(const std::string& path) {
    // Added after the modules that choose what a scene starts from (the tower), it reads their choice.
    if (!attached_) return;
    Engine& engine = *engine_;
    tape_ = Replay();
    ++tapes_;
    tape_.gameVersion = VS_GAME_VERSION;
    tape_.assets = runAssetsHash(engine.config().assetsDir);
    fs::path scenes = engine.config().assetsDir / "scenes";
    fs::path file(path);
    // The game's own scenes go by name, so that a replay plays wherever the game is installed.
    const bool ownScene = file.parent_path() == scenes && file.extension() == ".json";
    tape_.scene = ownScene ? file.stem().string() : fs::absolute(file).string();
    scripted_ = !ownScene;
    tape_.seed = engine.config().seed;
    tape_.random = engine.random().state();
    if (!engine.levelRandomShared()) tape_.tower = engine.levelRandom().state();
    if (const TowerChoice* choice = engine.findModule<TowerChoice>(); choice && choice->day())
        tape_.daily = daily::toText(*choice->day());
    tape_.clock = engine.time().state();
    tape_.settings = engine.settings().values();
    tape_.settings.erase(kShareSecretKey);  // a replay is shared with anyone: the secret stays here
    tape_.screenWidth = engine.screenSize().x;
    tape_.screenHeight = engine.screenSize().y;
    tape_.fps = fixedFps_;
    // The copy that lives across loads keeps the counter; the service keeps its loads and banner.
    int deaths = 0;
    if (Ads* ads = engine.findComponent<Ads>()) deaths = ads->DeathNumber;
    const AdService* service = engine.findModule<AdService>();
    tape_.services = {{"ads", {{"DeathNumber", deaths}, {"service", service ? service->state() : AdService().state()}}}};
    fixClock_ = true;
    recording_ = false;
    recordedThisScene_ = false;
    sceneFile_.clear();
}

void Recorder::frameStarting(float dt) {
    if (!attached_) return;
    if (fixClock_) {
        // A load at the end of a frame is followed by that frame's count going up.
        tape_.clock.frame = engine_->time().frame();
        fixClock_ = false;
    }
    if (tape_.frames >= Replay::kMaxFrames) return;  // a day-long run keeps its first hours
    if (fixedFps_ <= 0) tape_.dt.push_back(Replay::toUnits(dt));
    ++tape_.frames;
}

void Recorder::input(nlohmann::json action) {
    if (!attached_ || tape_.events.size() >= Replay::kMaxEvents || tape_.frames >= Replay::kMaxFrames) return;
    if (!wire::playerActionFault(action).empty()) scripted_ = true;
    tape_.events.push_back({tape_.frames, std::move(action)});
}

void Recorder::scriptedAfterLoad() { scripted_ = true; }

void Recorder::startRecording() {
    // Asked again while recording (a resume from the pause menu), the recording goes on.
    if (recording_) return;
    recording_ = true;
    // A fresh install's id is made (and the settings saved) as its first run starts, not in the
    // frame of its loss, which has the replay to write and the lose screen to show.
    if (attached_ && engine_ && !engine_->config().dataDir.empty()) playerId(engine_->settings());
    if (!recordedThisScene_) tape_.startFrame = tape_.frames;
    log::debug(recordedThisScene_ ? "recording: resumed" : "recording: started");
}

void Recorder::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    recordedThisScene_ = attached_;  // unattached, the recorder cannot tell one scene from the next
    ++made_;
    if (!attached_) {
        log::debug("recording: stopped (" + std::to_string(made_) + " this session)");
        return;
    }
    try {
        fs::path file = write();
        if (!file.empty()) {
            lastReplay_ = file;
            lastHeight_ = tape_.maxHeight;
            ++written_;
            lastDaily_ = tape_.daily;
            log::debug("recording: replay saved to " + file.string());
        }
    } catch (const std::exception& e) {
        log::warn(std::string("recording: the replay could not be saved (") + e.what() + ")");
    }
}

void Recorder::restoreServices(Engine& engine, const nlohmann::json& services) {
    auto ads = services.find("ads");
    if (ads == services.end() || !ads->is_object()) return;
    // The counter counts lost runs from 0 to 3 (the reader refuses any other).
    if (auto d = ads->find("DeathNumber"); d != ads->end() && d->is_number_integer())
        if (Ads* component = engine.findComponent<Ads>()) component->DeathNumber = std::clamp(d->get<int>(), 0, 3);
    if (auto s = ads->find("service"); s != ads->end())
        if (AdService* service = engine.findModule<AdService>()) service->restore(*s);
}

namespace {

std::string replayName() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char name[64];
    std::snprintf(name, sizeof name, "replay-%s-%03d.json", stamp, static_cast<int>(ms));
    return name;
}

// Oldest first: the names carry the time they were made. A replay's ghost track goes with it,
// and so does a track whose replay is gone.
void prune(const fs::path& dir, int keep) {
    std::vector<fs::path> files, tracks;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !name.starts_with("replay-")) continue;
        if (name.ends_with(".json")) files.push_back(e.path());
        if (name.ends_with(kGhostTrackExtension)) tracks.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i + static_cast<size_t>(keep) < files.size(); ++i) fs::remove(files[i], ec);
    for (const fs::path& track : tracks)
        if (!fs::exists(ghostTrackBeside(track), ec)) fs::remove(track, ec);
}

}  // namespace

fs::path ghostTrackBeside(const fs::path& file) {
    fs::path other = file;
    return other.replace_extension(file.extension() == ".json" ? kGhostTrackExtension : ".json");
}

void Recorder::writeGhostTrack(const Replay& replay) {
    const GhostTrackRecorder* recorder = engine_->findModule<GhostTrackRecorder>();
    if (!recorder || !recorder->started()) return;
    const std::string problem =
        durable::replace(ghostTrackBeside(sceneFile_), recorder->encode(replay.playerName, replay.maxHeight));
    // The replay is kept all the same: its ghost can be made again by playing it.
    if (!problem.empty()) log::warn("recording: the ghost track could not be saved beside " + sceneFile_.string());
}

fs::path Recorder::write() {
    Engine& engine = *engine_;
    if (engine.config().dataDir.empty()) return {};
    if (scripted_) {
        log::debug("recording: not kept, the run did what no player can (a call or set, or a scene of its own)");
        return {};
    }
    Settings& settings = engine.settings();
    int keep = settings.getInt("replaysKept", kDefaultReplaysKept);
    if (keep <= 0) return {};
    tape_.playerName = settings.getString("name").substr(0, Replay::kMaxNameLength);
    tape_.playerId = playerId(settings);
    if (Object* world = engine.findWithTag("World"))
        if (Scoring* scoring = world->get<Scoring>()) tape_.maxHeight = scoring->maxHeight;

    // Inputs that came after the last frame that ran are not part of the run.
    Replay replay = tape_;
    std::erase_if(replay.events, [&](const Replay::Event& e) { return e.frame >= replay.frames; });
    // A setting never stored played with this build's default, which another build may not share
    // (the browser's picture fills the screen, the desktop's keeps whole-scale pixels, and taps
    // land by the layout): the replay says which, so it plays the same on the verifier's build.
    if (const SettingsScreen* screen = engine.findComponent<SettingsScreen>())
        for (const SettingsScreen::Option& option : screen->options)
            if (option.browserDefault != SettingsScreen::Option::kSameInBrowser && !replay.settings.contains(option.key))
                replay.settings[option.key] = option.startingValue();
    fs::path dir = engine.config().dataDir / "replays";
    fs::create_directories(dir);
    if (sceneFile_.empty()) sceneFile_ = dir / replayName();
    if (std::string problem = durable::replace(sceneFile_, replay.toText() + "\n"); !problem.empty())
        throw std::runtime_error(problem);
    writeGhostTrack(replay);
    // The day's best run is kept apart from the last replays, for its ghost the rest of the day.
    if (std::optional<daily::Day> day = daily::parseDay(replay.daily)) {
        const Scoring* scoring = engine.findComponent<Scoring>();
        DailyBests(engine.config().dataDir)
            .keepRun(scoring ? scoring->mode() : "tower", *day, replay.maxHeight, sceneFile_, ghostTrackBeside(sceneFile_));
    }
    prune(dir, keep);
    return sceneFile_;
}

}  // namespace vs
