#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Lets an on-screen control hold a keyboard key, so what reads the keys plays by touch too:
// "onPress": { "call": "@Canvas/HUD:KeyPress.Hold", "args": ["up"] }, "onRelease": ... Release.
class KeyPress : public Component {
public:
    static void describe(Schema<KeyPress>& s) { s.op("Hold", &KeyPress::Hold).op("Release", &KeyPress::Release); }
    void Hold(std::string key);
    void Release(std::string key);
};

}  // namespace vs
