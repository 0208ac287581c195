#pragma once
#include <string>

namespace vs {

// The gameplay-recording service: a run is recorded from its start to its loss. This machine's
// recorder keeps a log of what it recorded; phones put a video recorder behind the same calls.
class Recorder {
public:
    static Recorder& get();
    void startRecording();
    void stopRecording();
    bool recording() const { return recording_; }
    int recordingsMade() const { return made_; }

private:
    bool recording_ = false;
    int made_ = 0;
};

}  // namespace vs
