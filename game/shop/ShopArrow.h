#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Camera;
class Text;

// A HUD pointer to the next shop: while a shop's sign that has not been used is wholly above the
// part of the picture the player sees, and within `range` metres of the knight, `arrow` shows at the
// top of the picture on the sign's side with the distance still to climb in `label` ("SHOP 13 m
// up", on two lines). Once any of the board shows, the arrow goes, so it never covers the board itself.
class ShopArrow : public Component {
public:
    static void describe(Schema<ShopArrow>& s);

    ObjectRef player;
    Ref<Camera> camera;
    ObjectRef arrow;           // a HUD widget group; its x is set to leftX or rightX
    Ref<Text> label;           // "SHOP 12 m up"
    float range = 30;          // metres above the knight
    ObjectRef band;            // the HUD band: a board under it is out of sight
    float hiddenTop = 4;       // without a band: world units at the top of the picture it covers
    float boardReach = 0.6f;   // world units the board (and its sparkle) reaches below the sign's centre
    float shaftHalfWidth = 7;  // signs further out hang in the rooms beside the tower: not pointed at
    float leftX = -380;
    float rightX = 380;

    static std::string distanceText(int metres) { return "SHOP\n" + std::to_string(metres) + " m up"; }

    void onLateFrame() override;
};

}  // namespace vs
