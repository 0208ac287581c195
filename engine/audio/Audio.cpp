/*
 * Plays sounds on 16 mixer channels and one music stream, and hands each play back as a Voice: a
 * slot and a serial number. The per-slot vectors hold an entry for each channel and a last one for
 * the stream, so slot 16 is the stream. A play sets the slot's volume, starts the sound and then
 * claims the slot; later calls pass through owns(), which turns a Voice away once another play has
 * claimed its slot.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace vs {

namespace {
constexpr int kChannels = 16;

// Opens SDL's audio and the mixer on that driver (nullptr: SDL's own choice). On failure nothing
// stays open and SDL's error says why.
bool openMixer(const char* driver) {
    // A hint rather than the environment: the choice holds for this opening only.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!audioUp) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}
}  // namespace

Audio::Audio(bool headless) {
    if (headless) return;
    if (!openMixer(nullptr)) {
        // A machine with no sound device still plays, silently.
        log::line(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        // On the dummy driver device_ still becomes true and the channels run as on a real device.
        // Only when this fails too do the vectors stay empty and plays return an invalid voice.
        if (!openMixer("dummy")) return;
    }
    device_ = true;
    Mix_AllocateChannels(kChannels);
    channelSerial_.assign(kChannels + 1, 0);
    channelVolume_.assign(kChannels + 1, 1.0f);
    channelGroup_.assign(kChannels + 1, Group::Effects);
}

Audio::~Audio() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    clips_.clear();  // the samples go before the mixer closes
    // The measuring mixer is opened only when there is no device, so at most one mixer is open
    // here and a single close matches it.
    if (device_ || measuring_ == Measuring::Open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// The outcome of the first attempt is kept, a failure with its reason included, so later asks
// neither open a second mixer nor try again.
bool Audio::measuringMixer(std::string& why) {
    if (device_) return true;
    if (measuring_ == Measuring::Untried) {
        measuring_ = openMixer("dummy") ? Measuring::Open : Measuring::Failed;
        if (measuring_ == Measuring::Failed) measuringProblem_ = std::string("no mixer to measure it with: ") + SDL_GetError();
    }
    if (measuring_ == Measuring::Failed) why = measuringProblem_;
    return measuring_ == Measuring::Open;
}

void Audio::setVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (device_)
        for (int slot = 0; slot < static_cast<int>(channelVolume_.size()); ++slot) applyVolume(slot);
}

void Audio::setGroupVolume(Group g, float v) {
    (g == Group::Music ? musicVolume_ : effectsVolume_) = std::clamp(v, 0.0f, 1.0f);
    if (device_)
        for (int slot = 0; slot < static_cast<int>(channelVolume_.size()); ++slot) applyVolume(slot);
}

// Multiplies the global, group and own volumes, each within 0..1: 0.5 * 0.8 * 0.5 is 0.2, which of
// SDL_mixer's maximum of 128 gives 25 once truncated. The vectors are empty without a device, so
// callers check device_ or owns() first.
void Audio::applyVolume(int slot) {
    auto c = static_cast<size_t>(slot);
    const float v = volume_ * groupVolume(channelGroup_[c]) * channelVolume_[c];
    if (slot == streamSlot())
        Mix_VolumeMusic(static_cast<int>(v * MIX_MAX_VOLUME));
    else
        Mix_Volume(slot, static_cast<int>(v * MIX_MAX_VOLUME));
}

// The volume is set before the sound starts, so it never plays a moment too loud.
void Audio::startOn(int slot, float volume, Group group) {
    channelVolume_[static_cast<size_t>(slot)] = std::clamp(volume, 0.0f, 1.0f);
    channelGroup_[static_cast<size_t>(slot)] = group;
    applyVolume(slot);
}

// Called only after the sound has started. The fresh serial makes every Voice handed out earlier
// for this slot stale.
Voice Audio::claim(int slot) {
    channelSerial_[static_cast<size_t>(slot)] = nextSerial_;
    return {slot, nextSerial_++};
}

AudioClipData& Audio::clip(const std::filesystem::path& file, const std::string& name) {
    // Different spellings of a path share one record: "a/../b.wav" and "b.wav" both give the key
    // "b.wav". Records are held by pointer and dropped only in the destructor, so a returned
    // reference stays good while others are added.
    const std::string key = file.lexically_normal().generic_string();
    std::unique_ptr<AudioClipData>& slot = clips_[key];
    if (!slot) {
        slot = std::make_unique<AudioClipData>();
        slot->audio = this;
        slot->file = file;
        slot->name = name;
    }
    return *slot;
}

Voice Audio::play(Mix_Chunk* chunk, bool loop, float volume, Group group) {
    if (!device_ || !chunk) return {};
    for (int ch = 0; ch < streamSlot(); ++ch) {
        // Mix_Playing counts a paused channel as playing, so a paused sound keeps its channel.
        if (Mix_Playing(ch)) continue;
        startOn(ch, volume, group);
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) != ch) return {};
        return claim(ch);
    }
    return {};  // every channel busy: this sound is dropped
}

Voice Audio::playStream(Mix_Music* stream, bool loop, float volume, Group group) {
    if (!device_ || !stream) return {};
    // No search for a free slot: Mix_PlayMusic ends the earlier track, and claim() then makes its
    // Voice stale.
    startOn(streamSlot(), volume, group);
    if (Mix_PlayMusic(stream, loop ? -1 : 0) != 0) {
        log::warn(std::string("music cannot be played (") + Mix_GetError() + ")");
        return {};
    }
    return claim(streamSlot());
}

// A default Voice has channel -1 and is turned away before the vectors are indexed, so stop, pause
// and the rest accept one and do nothing.
bool Audio::owns(Voice v) const {
    return device_ && v.channel >= 0 && v.channel < static_cast<int>(channelSerial_.size()) &&
           channelSerial_[static_cast<size_t>(v.channel)] == v.serial;
}

void Audio::stop(Voice v) {
    if (!owns(v)) return;
    if (isStream(v))
        Mix_HaltMusic();
    else
        Mix_HaltChannel(v.channel);
}

void Audio::pause(Voice v) {
    if (!owns(v)) return;
    if (isStream(v))
        Mix_PauseMusic();
    else
        Mix_Pause(v.channel);
}

void Audio::resume(Voice v) {
    if (!owns(v)) return;
    if (isStream(v))
        Mix_ResumeMusic();
    else
        Mix_Resume(v.channel);
}

bool Audio::playing(Voice v) const { return owns(v) && (isStream(v) ? Mix_PlayingMusic() != 0 : Mix_Playing(v.channel) != 0); }

void Audio::setVoiceVolume(Voice v, float volume) {
    if (!owns(v)) return;
    channelVolume_[static_cast<size_t>(v.channel)] = std::clamp(volume, 0.0f, 1.0f);
    applyVolume(v.channel);
}

}  // namespace vs
