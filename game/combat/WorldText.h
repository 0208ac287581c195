#pragma once
#include <string>

#include "engine/core/Component.h"

namespace vs {

// Text over a point of the world, such as the figure a kill paid: the run's WorldLabel draws it,
// so the knight's side writes one without reaching the screens.
class WorldText : public Component {
public:
    virtual void setText(const std::string& text) = 0;
};

}  // namespace vs
