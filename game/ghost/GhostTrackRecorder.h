#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Module.h"
#include "game/ghost/GhostTrack.h"

namespace vs {

class Engine;

// Keeps the ghost track of the climb under way: after every physics step from the run's start
// (the first GameStart of the scene), the knight's position, facing and animation. Reads the game,
// never writes it, so a run is the same with it or without. A new scene starts a new track.
class GhostTrackRecorder final : public Module {
public:
    void start(Engine& engine) override { engine_ = &engine; }
    void sceneLoading(const std::string& path) override;
    void physicsStep(float dt) override;

    // The run starts (or resumes: then nothing changes).
    void runStarted();
    bool started() const { return started_; }
    // Physics steps since the run's start: where a raced ghost is, beside this run.
    uint32_t stepsSinceStart() const { return steps_; }

    // The track so far, under the player's name and the run's greatest height.
    const GhostTrack& track() const { return track_; }
    std::string encode(const std::string& name, int32_t height) const;

private:
    Engine* engine_ = nullptr;
    bool started_ = false;
    uint32_t steps_ = 0;
    ObjectRef knight_;
    GhostTrack track_;
};

}  // namespace vs
