// Real Ogg Vorbis files for the audio tests, encoded here so no binary sound fixture is needed.
#pragma once
#include <filesystem>

namespace vs::test {

// Writes `frames` samples per channel of a quiet tone as Ogg Vorbis; false when the encoder refuses.
bool writeOggVorbis(const std::filesystem::path& file, int rate, int channels, long frames);

}  // namespace vs::test
