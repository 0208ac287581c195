#pragma once
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

namespace vs {

// What a game controller asks for, in the keyboard's terms.
struct PadAction {
    enum class Kind {
        Hold,     // a direction went on: hold `key` ("left", "right", "up", "down")
        Release,  // and off again
        Confirm,  // A: press the focused button (or start / retry)
        Back,     // B: the back key
        Pause,    // Start
        Lost,     // a controller was unplugged
    };
    Kind kind;
    std::string key;
};

// Game controllers, hot-plugged: opened as SDL reports them and closed when they go. The d-pad
// or the left stick (past a dead zone) hold the directions, A confirms, B goes back, Start
// pauses. Needs SDL's game-controller subsystem.
class GamePads {
public:
    static constexpr Sint16 kDeadZone = 12000;  // of 32767: a resting stick never steers
    GamePads() = default;
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    std::vector<PadAction> handle(const SDL_Event& e);
    int connected() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int stickX = 0, stickY = 0;  // -1, 0, +1 past the dead zone
        bool padLeft = false, padRight = false, padUp = false, padDown = false;
        bool left = false, right = false, up = false, down = false;  // what we told the game
    };
    void update(Pad& pad, std::vector<PadAction>& out);
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace vs
