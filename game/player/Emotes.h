#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Animator;

// A small animated bubble that opens when the object's trigger meets an object tagged openTag
// and closes on one tagged closeTag (one tag in both fields leaves it closed).
class Emotes : public Component {
public:
    static void describe(Schema<Emotes>& s);

    std::string openTag;
    std::string closeTag;
    bool isOpen = false;
    Ref<Animator> animator;  // its object is what shows and hides

    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
