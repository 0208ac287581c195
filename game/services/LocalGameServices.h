#pragma once
#include "game/services/GameServices.h"

namespace vs {

// Game services over the game's own score server. Signed in means the server answers and the
// player has a name (asked for once per run, in the name panel, when there is none); a score
// report is Backend::SaveScore under the stored name, to the board of the scene's mode; the
// leaderboard screen is the game's leaderboard panel, filled from the server.
class LocalGameServices : public GameServices, public std::enable_shared_from_this<LocalGameServices> {
public:
    explicit LocalGameServices(Engine& engine) : engine_(engine) {}

    void initialise(const GameServicesConfig& config) override;
    void setDebugLog(bool on) override { debugLog_ = on; }
    GameServices& activate() override;
    void signIn(std::function<void(bool success)> done) override;
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool success)> done) override;
    void showLeaderboard() override;

    bool initialised() const { return initialised_; }
    bool active() const { return active_; }

private:
    Engine& engine_;
    bool initialised_ = false;
    bool debugLog_ = false;
    bool active_ = false;
    bool askedForName_ = false;
};

}  // namespace vs
