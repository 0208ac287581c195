#pragma once
// One headless climb of the real gameplay scene, driven by a player that holds the controls the
// way a finger would. The climb knows the game; the players only look and press.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace vs {
class Bullet;
class Camera;
class CharacterController2D;
class Engine;
class Object;
class RigidBody;
class Scoring;
}  // namespace vs

namespace difficulty {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFeet = 0.45f;  // from the knight's centre to his soles

// What a player can see of the climb at one moment.
struct Sight {
    vs::Vec2 knight{}, velocity{};
    bool grounded = false;
    int bullets = 0;
    float shotTimer = 0;                // the skilled player reads it; the novice cannot
    float viewBottom = 0, viewTop = 0;  // the picture's world rows, the HUD band left out
    std::vector<vs::Vec2> tiles;        // floor tiles (centres)
    std::vector<vs::Vec2> enemies;
    std::vector<vs::Vec2> landings;  // shop landings not used yet
};

struct Run {
    int height = 0;
    float seconds = 0;  // from the start to the moment the run was lost (or the time limit)
    std::string end;    // the lose screen's reason, or "still climbing"
    int shops = 0;
    int shots = 0;     // bullets fired
    int won = 0;       // bullets won back by kills
    int refilled = 0;  // and by shops
};

// The controls a player holds in a frame: -1 left, +1 right, 0 none.
class Player {
public:
    virtual ~Player() = default;
    // Called once a frame, before the frame runs; `onScreenOnly` sights leave out what the
    // picture does not show.
    virtual int hold(const Sight& now) = 0;
    virtual bool seesOnlyTheScreen() const = 0;
    // Seconds the player takes to read an offer before taking the first one.
    virtual float readingSeconds() const { return 0; }
};

// What a player sees of the gameplay scene running in `engine`: the whole tower, or with
// `onScreenOnly` only what the picture shows.
Sight look(vs::Engine& engine, bool onScreenOnly);

class Climb {
public:
    explicit Climb(uint64_t seed);
    ~Climb();
    Run play(Player& player, float seconds);

private:
    void clickFirstOffer();

    std::unique_ptr<vs::Engine> engine_;
    vs::Object* knight_ = nullptr;
    vs::CharacterController2D* controller_ = nullptr;
    vs::Bullet* bullet_ = nullptr;
    vs::Scoring* scoring_ = nullptr;
    bool trace_ = false;  // VS_DIFFICULTY_TRACE=SEED prints this seed's climb
};

}  // namespace difficulty
