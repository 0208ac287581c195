/*
 * Measures a sound file's playing time by two routes: SDL loads a WAV whole and its bytes are
 * counted, while SDL_mixer opens other files and reports their duration. isWavFile() tells which
 * route fits a name.
 */
#include "engine/audio/SoundLength.h"

#include <cctype>

#include <SDL.h>
#include <SDL_mixer.h>

namespace vs {

std::optional<float> wavFileSeconds(const std::filesystem::path& file, std::string& why) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wavFormat, &buffer, &length)) {
        why = SDL_GetError();
        return std::nullopt;
    }
    SDL_FreeWAV(buffer);
    // At 44100 Hz, 16-bit stereo takes 4 bytes a frame, so 176400 bytes last 1 second.
    const double frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8.0 * wavFormat.channels;
    if (wavFormat.freq <= 0 || frameBytes <= 0) {
        why = "no sample rate";
        return std::nullopt;
    }
    return static_cast<float>(length / frameBytes / wavFormat.freq);
}

std::optional<float> musicFileSeconds(const std::filesystem::path& file, std::string& why) {
    Mix_Music* music = Mix_LoadMUS(file.string().c_str());
    if (!music) {
        why = Mix_GetError();
        return std::nullopt;
    }
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    // Written as a negation so that NaN is refused along with the negative result SDL_mixer gives
    // on error.
    if (!(seconds >= 0)) {
        why = "its length is unknown";
        return std::nullopt;
    }
    return static_cast<float>(seconds);
}

bool isWavFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav";
}

}  // namespace vs
