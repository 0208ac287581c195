/*
 * Plays one clip at a time through Audio and keeps its start time and length beside the Voice.
 * With a valid Voice the mixer says whether the sound still plays; without one, unscaled time
 * since the start is held against the length.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"

namespace vs {

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip).field("loop", &AudioSource::loop).field("volume", &AudioSource::volume);
    s.field("playOnStart", &AudioSource::playOnStart).field("music", &AudioSource::music);
    s.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
}

AudioSource::~AudioSource() {
    // audio_ is null until the first play with a clip; a voice whose channel has been taken over
    // since is ignored by Audio.
    if (audio_) audio_->stop(voice_);
}

void AudioSource::play() {
    stop();
    if (!clip.valid()) return;
    audio_ = &engine().module<Audio>();
    playing_ = true;
    // Copied, so changing loop later does not affect the play under way.
    looping_ = loop;
    startedAt_ = engine().time().unscaledNow();
    playingVolume_ = volume;
    if (music) {
        // Music is decoded as it plays: a long track costs no wait when it starts.
        length_ = clip.streamLength();
        voice_ = audio_->playStream(clip.stream(), loop, volume);
    } else {
        length_ = clip.length();
        voice_ = audio_->play(clip.chunk(), loop, volume);
    }
}

void AudioSource::stop() {
    if (audio_) audio_->stop(voice_);
    voice_ = {};
    playing_ = false;
    paused_ = false;
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    paused_ = true;
    pausedAt_ = engine().time().unscaledNow();
    audio_->pause(voice_);
}

void AudioSource::resume() {
    if (!paused_) return;
    paused_ = false;
    // Started at 10, paused at 12 and resumed at 15, the start moves to 13: 2 seconds count as
    // played.
    startedAt_ += engine().time().unscaledNow() - pausedAt_;  // the silent clock stood still too
    audio_->resume(voice_);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_) return false;
    if (voice_.valid()) return audio_->playing(voice_);
    // Also covers a sound dropped because every channel was busy.
    return looping_ || engine().time().unscaledNow() - startedAt_ < length_;
}

void AudioSource::onStart() {
    if (playOnStart) play();
}

void AudioSource::onFrame() {
    // volume is a plain field, so a change is noticed by comparing it with the value last sent to
    // the mixer.
    if (voice_.valid() && volume != playingVolume_) {
        playingVolume_ = volume;
        audio_->setVoiceVolume(voice_, volume);
    }
}

}  // namespace vs
