#pragma once
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace vs {

template <class T>
class Schema;

// Plays a clip from its object: once, or looping until stopped (music). With no sound device
// playback is kept as a clock, so the game and its tests see the same isPlaying: true for the
// clip's length in unscaled time, or until stopped when looping.
class AudioSource : public Component {
public:
    static void describe(Schema<AudioSource>& s);
    AudioClip clip;
    bool loop = false;
    float volume = 1;  // 0..1, under the global volume (Audio::setVolume)
    bool playOnStart = false;
    // The music volume applies, not the effects volume, and the clip is decoded as it plays on
    // the one music stream (a music source that starts takes it over from another).
    bool music = false;

    ~AudioSource() override;
    // From the start, whether it was playing or not.
    void play();
    void stop();
    // Holds the sound where it is (the app went to the background); resume() goes on from there.
    // While paused it does not count as playing.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    bool isPlaying() const;

    void onStart() override;
    void onFrame() override;  // a changed volume reaches the sound playing

private:
    Audio* audio_ = nullptr;
    Voice voice_;
    bool playing_ = false;
    bool looping_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;
    double startedAt_ = 0;
    float length_ = 0;
    float playingVolume_ = 1;
};

}  // namespace vs
