#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Startup.h"
#include "engine/core/Random.h"
#include "game/ghost/GhostTrack.h"
#include "game/services/Replay.h"

namespace vs {

// What --ghost REPLAY races, and on which tower: the replay's own (its scene, its day or its level
// source) unless --scene, --seed or --daily chose another, when the ghost is not raced and `why`
// says so in one line.
struct GhostPlan {
    std::shared_ptr<const GhostTrack> track;
    std::optional<Random::State> tower;  // a seeded climb's tower to build (a daily one comes by --daily)
    std::string why;                     // why no ghost is raced; empty when one is
};

// Reads the replay (a file or a score server's address) and fills in options.scene and
// options.daily from it where the command line left them open. AppError(2) for a replay that
// cannot be read at all.
GhostPlan planGhost(StartOptions& options);

// The ghost track of a replay: the one the recorder wrote beside its file when it is sound and
// of this run, else made by playing the replay again here (at most its own frames). nullopt, with
// one line in `why`, when neither gives one.
std::optional<GhostTrack> ghostTrackOf(const Replay& replay, const std::filesystem::path& file, std::string& why);
// The track of playing it again headless.
std::optional<GhostTrack> simulateGhostTrack(const Replay& replay, std::string& why);

}  // namespace vs
