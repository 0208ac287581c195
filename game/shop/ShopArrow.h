#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Camera;
class Text;

// A HUD pointer to the next shop: while a shop's sign that has not been used is above the part of
// the picture the player sees, and within `range` metres of the knight, `arrow` shows at the top of
// the picture on the sign's side with the distance in `label`.
class ShopArrow : public Component {
public:
    static void describe(Schema<ShopArrow>& s);

    ObjectRef player;
    Ref<Camera> camera;
    ObjectRef arrow;   // a HUD widget group; its x is set to leftX or rightX
    Ref<Text> label;   // "SHOP 12m"
    float range = 30;  // metres above the knight
    float hiddenTop = 4;  // world units at the top of the picture covered by the HUD band
    float leftX = -380;
    float rightX = 380;

    void onLateFrame() override;
};

}  // namespace vs
