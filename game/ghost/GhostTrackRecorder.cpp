/*
 * Builds the track of the current climb, one sample per physics step, and numbers its animation
 * states as they appear. Nothing is recorded until runStarted() finds the player, and each scene
 * load throws the old track away, so encode() has to be called before the next one.
 */
#include "game/ghost/GhostTrackRecorder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"

namespace vs {

void GhostTrackRecorder::sceneLoading(const std::string& /*path*/) {
    started_ = false;
    steps_ = 0;
    knight_ = {};
    track_ = GhostTrack();
}

void GhostTrackRecorder::runStarted() {
    if (started_ || !engine_) return;
    started_ = true;
    knight_ = engine_->findWithTag("Player");
}

void GhostTrackRecorder::physicsStep(float /*dt*/) {
    if (!started_) return;
    // Counted even when no sample is stored, so raced ghosts keep pace past the recording limit.
    // The first sample is the pose after step 1.
    ++steps_;
    Object* knight = knight_.get();
    if (!knight || track_.samples.size() >= GhostTrack::kMaxSamples) return;
    GhostTrack::Sample s;
    Vec3 at = knight->transform.position();
    s.x = GhostTrack::quantize(at.x);
    s.y = GhostTrack::quantize(at.y);
    s.facingLeft = knight->transform.localScale().x < 0;
    if (const Animator* animator = knight->get<Animator>(); animator && !animator->currentState().empty()) {
        const std::string& state = animator->currentState();
        auto it = std::find(track_.states.begin(), track_.states.end(), state);
        if (it == track_.states.end() && track_.states.size() < GhostTrack::kMaxStates) {
            track_.states.push_back(state);
            it = track_.states.end() - 1;
        }
        // Once the table is full, a new state keeps index 0, the first one met.
        if (it != track_.states.end()) s.state = static_cast<uint8_t>(it - track_.states.begin());
    }
    track_.samples.push_back(s);
}

std::string GhostTrackRecorder::encode(const std::string& name, int32_t height) const {
    // Works on a copy, so the recording can go on unnamed.
    GhostTrack track = track_;
    track.name = name;
    track.height = height;
    return track.encode();
}

}  // namespace vs
