#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace vs {

Audio::Audio(bool headless) {
    if (headless) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // A machine with no sound device still plays, silently.
        log::line(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return;
    }
    device_ = true;
    Mix_AllocateChannels(16);
}

Audio::~Audio() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void Audio::setVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (device_) {
        Mix_Volume(-1, static_cast<int>(volume_ * MIX_MAX_VOLUME));
        Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
    }
}

}  // namespace vs
