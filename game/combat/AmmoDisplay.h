#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace vs {

class Text;

// What shows the knight's ammunition on the screen: a bar of bullet icons and the count (the
// HUD's, which the run's Ui draws). Bullet tells it every change, so the knight needs nothing of
// the screens.
class AmmoDisplay : public Component {
public:
    // Makes the bar's icons for a gun of this size, once; their animators wobble when ammunition runs low.
    virtual void GenerateBulletsUi(int maxBullets) = 0;
    virtual const std::vector<ObjectRef>& bulletIcons() const = 0;
    // After every change of the count or the maximum.
    virtual void fixBulletsBar(int bullets, int maxBullets) = 0;
    // The count's text, which Bullet writes every frame; null when the screen has none.
    virtual Text* bulletCount() const = 0;
};

}  // namespace vs
