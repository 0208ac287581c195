#include "engine/audio/SoundLength.h"

#include <cstdint>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <SDL.h>

namespace vs {

namespace {
uint64_t littleEndian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::optional<float> wavSeconds(const std::filesystem::path& file, std::string& why) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wavFormat, &buffer, &length)) {
        why = SDL_GetError();
        return std::nullopt;
    }
    SDL_FreeWAV(buffer);
    const double frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8.0 * wavFormat.channels;
    if (wavFormat.freq <= 0 || frameBytes <= 0) {
        why = "no sample rate";
        return std::nullopt;
    }
    return static_cast<float>(length / frameBytes / wavFormat.freq);
}

// Ogg pages: "OggS", version, flags, granule position (8 bytes), serial (4), sequence (4),
// checksum (4), segment count, segment table, then the data. Vorbis's first packet holds the
// sample rate; the granule position of the stream's last page counts its samples.
std::optional<float> oggSeconds(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t n = bytes.size();
    if (n < 27 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        why = "not an Ogg file";
        return std::nullopt;
    }
    const size_t segments = bytes[26];
    const size_t body = 27 + segments;
    if (n < body + 16 || bytes[body] != 1 || std::memcmp(&bytes[body + 1], "vorbis", 6) != 0) {
        why = "not Ogg Vorbis";
        return std::nullopt;
    }
    const uint64_t serial = littleEndian(&bytes[14], 4);
    const uint64_t rate = littleEndian(&bytes[body + 12], 4);
    if (rate == 0) {
        why = "no sample rate";
        return std::nullopt;
    }
    for (size_t i = n - 27 + 1; i-- > 0;) {
        if (std::memcmp(&bytes[i], "OggS", 4) != 0 || littleEndian(&bytes[i + 14], 4) != serial) continue;
        const uint64_t granule = littleEndian(&bytes[i + 6], 8);
        if (granule == ~uint64_t{0}) continue;  // a page on which no packet ends
        return static_cast<float>(static_cast<double>(granule) / static_cast<double>(rate));
    }
    why = "no page with a sample count";
    return std::nullopt;
}
}  // namespace

std::optional<float> soundFileSeconds(const std::filesystem::path& file, std::string& why) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ogg") return oggSeconds(file, why);
    return wavSeconds(file, why);
}

}  // namespace vs
