#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Module.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vs {

struct AudioClipData;

// One sound playing on a mixer channel; it reads as stopped once the channel plays another.
struct Voice {
    int channel = -1;
    uint64_t serial = 0;
    bool valid() const { return channel >= 0; }
};

// The game's sound output. With no sound device (headless runs, CI) it plays silently.
class Audio : public Module {
public:
    explicit Audio(bool headless);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    bool device() const { return device_; }
    // A mixer that sound files can be loaded into and measured with: the device's, or with no
    // device a silent one on SDL's "dummy" driver, opened on first ask (never played on, so a
    // headless run stays frame for frame the same). False, with the reason in `why`, when none opens.
    bool measuringMixer(std::string& why);
    float volume() const { return volume_; }  // the global listener volume, 0..1
    void setVolume(float v);                  // 0 mutes every sound
    // The player's two sliders, 0..1, under the global volume: music sources and all others.
    enum class Group { Effects, Music };
    float groupVolume(Group g) const { return g == Group::Music ? musicVolume_ : effectsVolume_; }
    void setGroupVolume(Group g, float v);

    // The shared record of a sound file, made on first ask; its samples are read lazily.
    AudioClipData& clip(const std::filesystem::path& file, const std::string& name);

    // Mixer channels (with a device only; without one, play returns an invalid voice).
    // volume is the sound's own, 0..1, under the global volume.
    Voice play(Mix_Chunk* chunk, bool loop, float volume, Group group = Group::Effects);
    // The one music stream, decoded as it plays; a second track takes it over from the first.
    Voice playStream(Mix_Music* stream, bool loop, float volume, Group group = Group::Music);
    void stop(Voice voice);
    void pause(Voice voice);
    void resume(Voice voice);
    bool playing(Voice voice) const;
    void setVoiceVolume(Voice voice, float volume);

private:
    bool owns(Voice voice) const;
    bool isStream(Voice voice) const { return voice.channel == streamSlot(); }
    int streamSlot() const { return static_cast<int>(channelSerial_.size()) - 1; }  // after the mixer's channels
    void applyVolume(int slot);
    void startOn(int slot, float volume, Group group);
    Voice claim(int slot);
    bool device_ = false;
    enum class Measuring { Untried, Open, Failed } measuring_ = Measuring::Untried;
    std::string measuringProblem_;
    float volume_ = 1;
    std::map<std::string, std::unique_ptr<AudioClipData>> clips_;
    std::vector<uint64_t> channelSerial_;  // which play owns each channel, then the music stream
    std::vector<float> channelVolume_;
    std::vector<Group> channelGroup_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    uint64_t nextSerial_ = 1;
};

}  // namespace vs
