#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace vs {

class SpriteRenderer;
template <class T>
class Schema;

// One animation: frames shown at fps × the animator's speed. It is chosen automatically while
// every condition holds ("Running" true, "!Falling" false), unless a state has been played by
// name, which then stays until another is played.
struct AnimState {
    std::string name;
    std::vector<Sprite> frames;
    float fps = 8;
    bool loop = true;
    std::vector<std::string> when;
    static void describe(Schema<AnimState>& s);
};

// Plays frame sequences into the SpriteRenderer of its object (or, on a HUD icon, its Image),
// driven by bool parameters.
class Animator : public Component {
public:
    static void describe(Schema<Animator>& s);

    std::vector<AnimState> states;
    float speed = 1;

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void play(const std::string& stateName);
    const std::string& currentState() const { return current_; }

    void onStart() override;
    void onLateFrame() override;

private:
    const AnimState* find(const std::string& name) const;
    bool param(std::string_view name) const;
    const AnimState* chooseByConditions() const;
    void enter(const std::string& stateName);
    void showFrame(const AnimState* state);  // the current one
    std::vector<std::pair<std::string, bool>> params_;
    std::string current_;
    bool forced_ = false;
    float clock_ = 0;  // frames shown so far in the current state (speed changes never skip frames)
    SpriteRenderer* renderer_ = nullptr;  // its object's, once found
};

}  // namespace vs
