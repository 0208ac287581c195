#pragma once

#include "engine/core/Component.h"

namespace vs {

// What the tower asks of the shop before it builds a store: how many power-ups are still on
// offer (none, no store). The shop's PowerUpHandler answers, so the level needs nothing of it.
class PowerUpCatalogue : public Component {
public:
    virtual int powerUpsOnOffer() const = 0;
};

}  // namespace vs
