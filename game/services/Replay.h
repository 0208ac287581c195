#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "protocol/Wire.h"

namespace vs {

// A replay file is refused: damaged, truncated, from a newer game, out of bounds, or holding
// more than a player does (see protocol/ReplayContent.h).
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One run as it was played: where the scene started from, and every frame's time and input, so
// that playing it again gives the same run frame for frame.
struct Replay {
    static constexpr int kVersion = wire::kReplayVersion;
    // Bounds that a file from anywhere must keep to: a hostile file costs a line, never a hang.
    static constexpr uintmax_t kMaxFileBytes = 8u << 20;
    static constexpr uint32_t kMaxFrames = wire::kMaxReplayFrames;
    static constexpr size_t kMaxEvents = 200'000;
    static constexpr size_t kMaxNameLength = 64;
    static constexpr size_t kMaxTextLength = 512;
    static constexpr size_t kMaxSettings = 64;
    // A window frame's time is kept in steps of 10 microseconds (the window plays it so rounded).
    static constexpr double kDtUnit = 1e-5;
    // What a frame may last. No display refreshes faster than 500 times a second, so the window
    // never makes a shorter frame; after a stall it makes one of 0.25 s at most, and the game
    // slows down rather than jumps.
    static constexpr double kShortestFrame = 0.002;
    static constexpr double kLongestFrame = 0.25;
    // A plain name as the game makes scene names and player ids: 1 to kMaxNameLength letters,
    // digits, '-' and '_'.
    static bool plainName(const std::string& s);

    struct Event {
        uint32_t frame = 0;
        nlohmann::json action;  // ["verb", arguments...]
    };

    std::string gameVersion;
    std::string assets;  // the hash of the assets that shaped the run (none in older replays)
    std::string scene;   // the name of one of the game's scenes, in assets/scenes/
    uint64_t seed = 0;
    std::string playerName;
    std::string playerId;
    Random::State random;
    // The level's own random source at the load; absent in recordings from before it had one,
    // which drew the level from `random` and play back that way.
    std::optional<Random::State> tower;
    // A daily climb's day (YYYY-MM-DD, the day the run began); empty for any other climb.
    std::string daily;
    Time::State clock;
    nlohmann::json settings = nlohmann::json::object();  // the stored settings when the scene loaded
    float screenWidth = 1080, screenHeight = 1920;
    double fps = 0;            // > 0: every frame lasted 1/fps (a headless run); else `dt` below
    std::vector<uint16_t> dt;  // window frames, in kDtUnit steps
    uint32_t frames = 0;
    uint32_t startFrame = 0;                             // the frame of the run's start
    std::vector<Event> events;                           // by frame
    int32_t maxHeight = 0;                               // what the run reached, for a check after playing it again
    nlohmann::json services = nlohmann::json::object();  // the outside services' state at the load

    // The duration of one frame exactly as the recorded run had it.
    float frameTime(uint32_t frame) const;
    static float fromUnits(uint16_t units) { return static_cast<float>(units * kDtUnit); }
    static uint16_t toUnits(double seconds);

    nlohmann::json toJson() const;
    std::string toText() const;  // compact, one line
    // Throws ReplayError with one line saying what is wrong.
    static Replay fromJson(const nlohmann::json& root);
    static Replay parse(const std::string& text);
    static Replay load(const std::filesystem::path& file);
};

}  // namespace vs
