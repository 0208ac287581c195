#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vs {

// A run's knight as a ghost sees him: where he was after every physics step from the run's start,
// which way he faced and which animation played. Written beside each replay, and by the server's
// re-simulation of a verified run, in a compact delta-coded form (a 3-minute run is about 20 KB).
struct GhostTrack {
    // Positions are kept to a 64th of a unit (a quarter of a picture pixel).
    static constexpr float kQuantum = 1.0f / 64.0f;
    static constexpr uint32_t kMaxSamples = 180'000;  // an hour of steps at 50 a second
    static constexpr size_t kMaxStates = 32;
    static constexpr size_t kMaxNameBytes = 64;
    static constexpr size_t kMaxStateNameBytes = 32;
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr int32_t kMaxCoordinate = 1 << 26;  // in quanta: a million units

    struct Sample {
        int32_t x = 0, y = 0;  // in quanta
        bool facingLeft = false;
        uint8_t state = 0;  // index into states
    };
    // Drawn between two samples.
    struct Pose {
        float x = 0, y = 0;
        bool facingLeft = false;
        std::string_view state;
    };

    std::string name;                 // the player's name
    int32_t height = 0;               // the run's greatest height, whole metres
    std::vector<std::string> states;  // animation state names, in the order first met
    std::vector<Sample> samples;

    // The pose `steps` physics steps after the run's start (fractions in between); the last pose
    // after the run's end, the first before its start. Needs a sample.
    Pose at(double steps) const;
    float endX() const { return samples.empty() ? 0 : static_cast<float>(samples.back().x) * kQuantum; }
    float endY() const { return samples.empty() ? 0 : static_cast<float>(samples.back().y) * kQuantum; }

    std::string encode() const;
    // nullopt for anything damaged, truncated, out of bounds or not a track, with the reason in
    // `why` (one line).
    static std::optional<GhostTrack> decode(std::string_view bytes, std::string* why = nullptr);

    static int32_t quantize(float units);
    // The four bytes every track ends with (FNV-1a of the bytes before them, little-endian):
    // a damaged byte anywhere is a refused track, not a ghost that wanders off.
    static std::string withChecksum(std::string body);
};

}  // namespace vs
