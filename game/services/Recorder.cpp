#include "game/services/Recorder.h"

#include "engine/core/Log.h"

namespace vs {

Recorder& Recorder::get() {
    static Recorder recorder;
    return recorder;
}

void Recorder::startRecording() {
    // Asked again while recording (a resume from the pause menu), the recording goes on.
    if (recording_) return;
    recording_ = true;
    log::debug("recording: started");
}

void Recorder::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    ++made_;
    log::debug("recording: stopped (" + std::to_string(made_) + " this session)");
}

}  // namespace vs
