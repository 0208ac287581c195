#include "game/shop/ShopArrow.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/run/WorldLabel.h"
#include "game/shop/ShopSign.h"

namespace vs {

void ShopArrow::describe(Schema<ShopArrow>& s) {
    s.field("player", &ShopArrow::player).field("camera", &ShopArrow::camera).field("arrow", &ShopArrow::arrow);
    s.field("label", &ShopArrow::label).field("range", &ShopArrow::range).field("hiddenTop", &ShopArrow::hiddenTop);
    s.field("leftX", &ShopArrow::leftX).field("rightX", &ShopArrow::rightX).field("boardReach", &ShopArrow::boardReach);
    s.field("shaftHalfWidth", &ShopArrow::shaftHalfWidth).field("band", &ShopArrow::band);
}

void ShopArrow::onLateFrame() {
    Object* shown = arrow.get();
    if (!shown) return;
    const Object* knight = player.get();
    const Camera* cam = camera.get();
    const ShopSign* nearest = nullptr;
    float nearestY = 0;
    if (knight && cam) {
        const float from = knight->transform.position().y;
        const Object* b = band.get();
        const Widget* bandWidget = b ? b->get<Widget>() : nullptr;
        const float seenTop =
            bandWidget ? worldHeightUnder(*bandWidget, *cam) : cam->transform().position().y + cam->orthographicSize - hiddenTop;
        for (const ShopSign* sign : engine().findComponents<ShopSign>()) {
            // A used shop's sign has put out its effects: it is no longer worth pointing at.
            if (sign->Effects.empty()) continue;
            // The rooms' signs are out of the shaft's sight: the boards in the doors are the way in.
            if (std::fabs(sign->transform().position().x) > shaftHalfWidth) continue;
            const float y = sign->transform().position().y;
            // Any of the board in view: it speaks for itself, and the arrow would cover it.
            if (y - boardReach <= seenTop || y - from > range) continue;
            if (!nearest || y < nearestY) {
                nearest = sign;
                nearestY = y;
            }
        }
    }
    shown->setActive(nearest != nullptr);
    if (!nearest) return;
    Vec3 at = shown->transform.localPosition();
    at.x = nearest->transform().position().x < 0 ? leftX : rightX;
    shown->transform.setLocalPosition(at);
    const int metres = static_cast<int>(std::lround(nearestY - knight->transform.position().y));
    if (Text* t = label.get()) t->text = distanceText(metres);
}

}  // namespace vs
