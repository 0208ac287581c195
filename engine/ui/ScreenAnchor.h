#pragma once
#include <string>

#include "engine/core/Component.h"

namespace vs {

template <class T>
class Schema;

// Keeps a piece of a canvas (its object and every widget under it) to an edge of the screen
// when the screen is larger than the camera's view and the camera fills it with scenery (a tall
// phone, a wide window): a HUD at the top, the controls at the bottom. Elsewhere it does nothing.
class ScreenAnchor final : public Component {
public:
    static void describe(Schema<ScreenAnchor>& s);
    std::string edge = "top";  // "top", "bottom", "left" or "right"

    void onCreate() override;  // an unknown edge is one warning, and stays on the view
};

}  // namespace vs
