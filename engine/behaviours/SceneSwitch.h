#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Lets a button change the scene: "onClick": { "call": "@Menu:SceneSwitch.Load", "args": ["shaft"] }.
class SceneSwitch : public Component {
public:
    static void describe(Schema<SceneSwitch>& s) { s.op("Load", &SceneSwitch::Load); }
    // A scene name from assets/scenes/; the load happens at the end of the frame.
    void Load(std::string scene);
};

}  // namespace vs
