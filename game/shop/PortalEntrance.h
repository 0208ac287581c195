#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// A store's doorway: the knight's store visit starts here, once.
class PortalEntrance final : public Component {
public:
    static void describe(Schema<PortalEntrance>& s);

    bool hasEntered = false;  // set when the knight uses it; never cleared
};

}  // namespace vs
