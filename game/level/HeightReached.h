#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace vs {

// What the level grows with: the knight's greatest height this run, in whole metres. The score
// keeps it (Scoring), so the generators follow the climb without knowing the scores.
class HeightReached : public Component {
public:
    virtual int32_t heightReached() const = 0;
};

}  // namespace vs
