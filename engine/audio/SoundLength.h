#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vs {

// How long a WAV file plays, in seconds, from SDL's own reader: no mixer needed. nullopt, with the
// reason in `why`, when the file cannot be read.
std::optional<float> wavFileSeconds(const std::filesystem::path& file, std::string& why);

// How long any other sound file (Ogg Vorbis, ...) plays, from SDL_mixer's music decoder. The mixer
// must be open (on the dummy driver will do: nothing is played). nullopt, with `why`, otherwise.
std::optional<float> musicFileSeconds(const std::filesystem::path& file, std::string& why);

// Whether the file is read as a WAV (by its extension, in any case).
bool isWavFile(const std::filesystem::path& file);

}  // namespace vs
