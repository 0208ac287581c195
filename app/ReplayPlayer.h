#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "game/services/Replay.h"

namespace vs {

// `vaultspire replay FILE [--headless] [--data-dir DIR] [--watch PATH]... [--trace FILE]`.
struct ReplayOptions {
    std::string file;
    bool headless = false;
    // This install's folder (its player id, its first launch) for telling a sharer their replay
    // was opened. Empty: the window uses SDL's pref path, a headless replay touches no folder.
    std::string dataDir;
    std::vector<std::string> watches;
    std::string traceFile;
};

// Plays a replay again in an engine of its own: the scene starts from the recorded clock, random
// source and settings, and each frame gets the recorded time and inputs.
class ReplayPlayer {
public:
    // Reads the file, or downloads it when it is a score server's address (http:// or https://);
    // AppError(2) with one line when it is refused.
    explicit ReplayPlayer(const std::string& file);
    // A replay already read (a submitted run); its refusals are the bare reason, without a file.
    explicit ReplayPlayer(Replay replay);

    const Replay& replay() const { return replay_; }
    // In-memory settings: playing a replay never touches the player's saves.
    EngineConfig config(bool headless) const;
    // Loads the scene as it was; AppError(2) when the scene or an after-load value is refused.
    void begin(Engine& engine);
    bool done() const { return frame_ >= replay_.frames; }
    uint32_t frame() const { return frame_; }
    // Someone else's replay opened here is their share opened: the sharing service hears it, with
    // this install's first launch, and a replay at an address tells its server who opened it.
    void noticeOpening(Engine& engine, const std::filesystem::path& dataDir);
    // One recorded frame: its inputs, then the frame itself. AppError(2) for a refused input.
    void step(Engine& engine);

private:
    // "replay 'FILE': " before a refusal, or nothing for a replay that came without a file.
    std::string where() const;

    std::string file_;
    Replay replay_;
    uint32_t frame_ = 0;
    size_t nextEvent_ = 0;
};

// Re-simulates without a window and prints the same summary as `run`.
int replayHeadless(const ReplayOptions& options);
// Plays it in the window at normal speed with a "replay" badge, until it ends or Escape.
int replayWindow(const ReplayOptions& options);

}  // namespace vs
