/*
 * Plays sound chunks on a fixed set of mixer channels and keeps one shared record per sound file.
 * Starting a sound takes the first idle channel, stamps it with a fresh serial and returns both as
 * a voice. Later calls on that voice act only while the stamp still matches, so a stale voice
 * cannot disturb the sound that followed it. A channel's loudness is the product of global, group
 * and own volume, worked out again when one of them changes.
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
        // The dummy driver counts as a device too: channels and voices work as usual, unheard. If
        // it also fails, device_ stays false.
        if (!openMixer("dummy")) return;
    }
    device_ = true;
    Mix_AllocateChannels(kChannels);
    channelSerial_.assign(kChannels, 0);
    channelVolume_.assign(kChannels, 1.0f);
    channelGroup_.assign(kChannels, Group::Effects);
}

Audio::~Audio() {
    if (device_) Mix_HaltChannel(-1);
    clips_.clear();  // the samples go before the mixer closes
    // measuringMixer opens a mixer only when there is no device, so at most one is open and a
    // single close matches it.
    if (device_ || measuring_ == Measuring::Open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Audio::measuringMixer(std::string& why) {
    if (device_) return true;
    // Tried once: a failure is kept with its reason, and later calls report that instead of
    // opening again.
    if (measuring_ == Measuring::Untried) {
        measuring_ = openMixer("dummy") ? Measuring::Open : Measuring::Failed;
        if (measuring_ == Measuring::Failed) measuringProblem_ = std::string("no mixer to measure it with: ") + SDL_GetError();
    }
    if (measuring_ == Measuring::Failed) why = measuringProblem_;
    return measuring_ == Measuring::Open;
}

void Audio::setVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (device_) {
        for (int ch = 0; ch < static_cast<int>(channelVolume_.size()); ++ch) applyVolume(ch);
        Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
    }
}

void Audio::setGroupVolume(Group g, float v) {
    (g == Group::Music ? musicVolume_ : effectsVolume_) = std::clamp(v, 0.0f, 1.0f);
    if (device_)
        for (int ch = 0; ch < static_cast<int>(channelVolume_.size()); ++ch) applyVolume(ch);
}

void Audio::applyVolume(int channel) {
    auto c = static_cast<size_t>(channel);
    // With global 0.5, group 0.5 and own 1.0 the product is 0.25, which of SDL_mixer's 128 steps
    // gives 32; fractions are cut off.
    float v = volume_ * groupVolume(channelGroup_[c]) * channelVolume_[c];
    Mix_Volume(channel, static_cast<int>(v * MIX_MAX_VOLUME));
}

AudioClipData& Audio::clip(const std::filesystem::path& file, const std::string& name) {
    const std::string key = file.lexically_normal().generic_string();
    // Asking for "jump" and then "jump.wav" can reach the same record, which keeps the name asked
    // first. Records stay at one address until this object is destroyed, so clips can hold plain
    // pointers to them.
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
    for (int ch = 0; ch < static_cast<int>(channelSerial_.size()); ++ch) {
        // A paused channel still counts as playing, so its sound keeps the channel.
        if (Mix_Playing(ch)) continue;
        // The volume is set before the sound starts, so it never plays a moment too loud.
        channelVolume_[static_cast<size_t>(ch)] = std::clamp(volume, 0.0f, 1.0f);
        channelGroup_[static_cast<size_t>(ch)] = group;
        applyVolume(ch);
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) != ch) return {};
        channelSerial_[static_cast<size_t>(ch)] = nextSerial_;
        return {ch, nextSerial_++};
    }
    return {};  // every channel busy: this sound is dropped
}

// The stamp stays after a sound ends, until the channel is used again, which is why playing() also
// asks the mixer.
bool Audio::owns(Voice v) const {
    return device_ && v.channel >= 0 && v.channel < static_cast<int>(channelSerial_.size()) &&
           channelSerial_[static_cast<size_t>(v.channel)] == v.serial;
}

void Audio::stop(Voice v) {
    if (owns(v)) Mix_HaltChannel(v.channel);
}

void Audio::pause(Voice v) {
    if (owns(v)) Mix_Pause(v.channel);
}

void Audio::resume(Voice v) {
    if (owns(v)) Mix_Resume(v.channel);
}

bool Audio::playing(Voice v) const { return owns(v) && Mix_Playing(v.channel); }

void Audio::setVoiceVolume(Voice v, float volume) {
    if (!owns(v)) return;
    channelVolume_[static_cast<size_t>(v.channel)] = std::clamp(volume, 0.0f, 1.0f);
    applyVolume(v.channel);
}

}  // namespace vs
