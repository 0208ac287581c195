#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vs {

// How long a sound file plays, in seconds, read without a sound device: a WAV through SDL, an
// Ogg Vorbis from its headers (sample rate and last granule position). nullopt, with the reason
// in `why`, when the file cannot be read that way.
std::optional<float> soundFileSeconds(const std::filesystem::path& file, std::string& why);

}  // namespace vs
