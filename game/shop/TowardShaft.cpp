/*
 * Shifts its object toward x = 0 at start: with inset 2, x = -5 becomes -3.
 */
#include "game/shop/TowardShaft.h"

namespace vs {

void TowardShaft::onStart() {
    Vec3 p = transform().position();
    p.x += p.x < 0 ? inset : -inset;
    transform().setPosition(p);
}

}  // namespace vs
