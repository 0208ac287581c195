#pragma once
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Module.h"

namespace vs {

// What the player holds: keyboard keys by name ("R", "left", "right", "up", "escape").
// The window loop or the input file sets them; components read them.
class Input : public Module {
public:
    bool key(std::string_view name) const { return held_.count(std::string(name)) > 0; }
    void setKey(std::string_view name, bool down) {
        if (down)
            held_.insert(std::string(name));
        else
            held_.erase(std::string(name));
    }
    void releaseAll() { held_.clear(); }

    // The button that the keyboard or a controller would press (UiFocus); empty while none is.
    ObjectRef uiFocus;
    // Until this unscaled time the arrows move no focus: a frame of buttons has just appeared.
    double focusSettlesAt = 0;
    // The action waiting for the player's next key (the settings screen's key rebinding).
    std::string rebinding;

private:
    std::set<std::string> held_;
};

}  // namespace vs
