#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Module.h"
#include "game/combat/RunOutcome.h"
#include "game/services/Replay.h"

namespace vs {

class Engine;

// The gameplay-recording service: every run is recorded as a replay, from the load of its scene
// (so that it plays back exactly) to its loss, and kept in the data folder's replays/.
//
// A module of the game's engine. The program that plays (the window, `run`) attaches it and
// reports each frame's time and each input before the frame runs; the game asks it to start (the
// run starts or resumes), and a lost run (RunOutcome) stops it. Unattached (a replay played
// again, a test), it keeps count of its recordings and writes nothing.
// One run is one replay: a resume keeps the running recording, and a run continued after its loss
// rewrites its own file at the next loss.
class Recorder : public Module {
public:
    void start(Engine& engine) override;
    // Once attached, every scene load starts a new tape.
    void sceneLoading(const std::string& path) override;

    // From now on every scene load of this engine starts a new tape. fixedFps: every frame lasts
    // 1/fps (headless runs); 0 takes the times the window reports.
    void attach(double fixedFps);
    bool attached() const { return attached_; }

    // Before the frame runs, after its inputs were reported.
    void frameStarting(float dt);
    // One input of the frame about to run: ["verb", arguments...].
    void input(nlohmann::json action);
    // A PATH=VALUE was applied once the scene had loaded: a script's run, which no replay holds.
    void scriptedAfterLoad();

    void startRecording();
    void stopRecording();
    bool recording() const { return recording_; }
    int recordingsMade() const { return made_; }
    // The file of the last replay written ("" before the first, or with no data folder).
    const std::filesystem::path& lastReplay() const { return lastReplay_; }
    int lastHeight() const { return lastHeight_; }   // the greatest height of that replay's run
    int replaysWritten() const { return written_; }  // lost runs kept as replays this session
    // Bumped at each scene load: a new tape is a new run (a resume keeps its tape).
    uint64_t tapeNumber() const { return tapes_; }
    const std::string& lastDaily() const { return lastDaily_; }  // its day, for a daily run
    const Replay& tape() const { return tape_; }

    // A replay puts the services back where the recorded run had them, once the scene's
    // components have started (frame 0).
    static void restoreServices(Engine& engine, const nlohmann::json& services);

private:
    std::filesystem::path write();
    void writeGhostTrack(const Replay& replay);

    Engine* engine_ = nullptr;
    bool attached_ = false;
    double fixedFps_ = 0;
    Replay tape_;
    bool fixClock_ = false;  // the first frame of a tape reads the clock's frame counter again
    bool recording_ = false;
    bool recordedThisScene_ = false;
    // The run did what no player can (a call or set line, a --set, a scene outside the game's
    // own): it is not kept, since a replay holds only what a player does.
    bool scripted_ = false;
    std::filesystem::path sceneFile_;  // this scene's replay, once written
    std::filesystem::path lastReplay_;
    int lastHeight_ = 0;
    std::string lastDaily_;
    int made_ = 0;
    int written_ = 0;
    uint64_t tapes_ = 0;
    RunOutcome::Subscription lost_;
};

// A replay's ghost track lies beside it: replay-....json and replay-....ghost.
inline constexpr const char* kGhostTrackExtension = ".ghost";
// The ghost track beside a replay file (or the replay beside a track).
std::filesystem::path ghostTrackBeside(const std::filesystem::path& file);

// Replays kept in the data folder (the setting "replaysKept"; 0 keeps none).
inline constexpr int kDefaultReplaysKept = 20;

}  // namespace vs
