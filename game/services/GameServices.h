#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vs {

class Engine;

// The client configuration the platform is initialised with; default options throughout.
struct GameServicesConfig {};

// A game-services platform: sign-in, leaderboards and the platform's own leaderboard screen.
// Callbacks run on the main thread in a later frame, never inside the call that asked.
class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void initialise(const GameServicesConfig& config) = 0;
    virtual void setDebugLog(bool on) = 0;
    // Makes it the active platform; returns it.
    virtual GameServices& activate() = 0;
    virtual void signIn(std::function<void(bool success)> done) = 0;
    virtual void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool success)> done) = 0;
    virtual void showLeaderboard() = 0;
};

// The platform of this build: on this machine, the one over the game's own score server.
std::shared_ptr<GameServices> makeGameServices(Engine& engine);

}  // namespace vs
