#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

class Engine;
struct GhostTrack;

// The ghosts raced in every climb of this engine: each climb (each scene load) gets a translucent
// knight for each of them, spawned once the scene holds a knight to race, and a height marker
// where that ghost's run ended. The stored setting
// "ghosts" (0 or 1, default 1) hides them.
class GhostRace final : public Module {
public:
    static constexpr const char* kSettingKey = "ghosts";
    static constexpr size_t kMaxGhosts = 3;

    void start(Engine& engine) override { engine_ = &engine; }
    void sceneLoading(const std::string& /*path*/) override { spawned_ = false; }
    void frame() override;

    // Races this track in the slot ("raced", "best", "leader"...) from the next climb on (and in
    // this one, if it has not begun); a slot holds one ghost, a null track empties it.
    void race(const std::string& slot, std::shared_ptr<const GhostTrack> track);
    void clear(const std::string& slot) { race(slot, nullptr); }
    // Empties every slot whose name starts with `prefix`, but `keep`.
    void clearSlots(const std::string& prefix, const std::string& keep = {});
    bool holds(const std::string& slot) const;
    // For an answer that comes later (a download): empty once the race is gone.
    std::weak_ptr<GhostRace* const> watch() const { return self_; }
    // True the first time it is asked for this key (a ghost to download once a session).
    bool firstAsk(const std::string& key) { return asked_.insert(key).second; }
    // The ghosts of the climbs, in the order their slots were first filled.
    std::vector<std::shared_ptr<const GhostTrack>> tracks() const;
    bool shown() const;

private:
    void placeMarker(const GhostTrack& track);
    Engine* engine_ = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<const GhostTrack>>> slots_;
    std::set<std::string> asked_;
    std::shared_ptr<GhostRace* const> self_ = std::make_shared<GhostRace* const>(this);
    bool spawned_ = false;
    bool lastShown_ = true;
};

}  // namespace vs
