#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

class Engine;
struct GhostTrack;

// The ghosts raced in every climb of this engine: each climb (each scene load) gets a translucent
// knight for each of them, spawned once the scene holds a knight to race. The stored setting
// "ghosts" (0 or 1, default 1) hides them.
class GhostRace final : public Module {
public:
    static constexpr const char* kSettingKey = "ghosts";
    static constexpr size_t kMaxGhosts = 3;

    void start(Engine& engine) override { engine_ = &engine; }
    void sceneLoading(const std::string& /*path*/) override { spawned_ = false; }
    void frame() override;

    // Races this track from the next climb on (and in this one, if it has not begun).
    void race(std::shared_ptr<const GhostTrack> track);
    void clear();
    const std::vector<std::shared_ptr<const GhostTrack>>& tracks() const { return tracks_; }
    bool shown() const;

private:
    Engine* engine_ = nullptr;
    std::vector<std::shared_ptr<const GhostTrack>> tracks_;
    bool spawned_ = false;
    bool lastShown_ = true;
};

}  // namespace vs
