#include "game/level/Tile.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace vs {

namespace {

enum class Dressing { Keep, Side, UpperCorner, LowerCorner, TurnUp, TurnDown };

// Indexed by t r d l as four bits, t the highest. Symmetric in left and right, so a mirrored
// tile, whose right ray looks to its world left, is dressed the same.
constexpr Dressing kDressing[16] = {
    Dressing::Keep,        Dressing::Keep,        Dressing::Keep,        Dressing::UpperCorner,  // t0 r0
    Dressing::Keep,        Dressing::Keep,        Dressing::UpperCorner, Dressing::TurnUp,       // t0 r1
    Dressing::Keep,        Dressing::LowerCorner, Dressing::Keep,        Dressing::Side,         // t1 r0
    Dressing::LowerCorner, Dressing::TurnDown,    Dressing::Side,        Dressing::Keep,         // t1 r1
};

}  // namespace

void Tile::describe(Schema<Tile>& s) {
    s.field("side", &Tile::side).field("upperCorners", &Tile::upperCorners).field("lowerCorners", &Tile::lowerCorners);
    s.field("spriteRenderer", &Tile::spriteRenderer).field("colliderStartingPoints", &Tile::colliderStartingPoints);
    s.field("t", &Tile::t).field("r", &Tile::r).field("d", &Tile::d).field("l", &Tile::l);
    s.op("scale", &Tile::scale).op("rotate", &Tile::rotate);
}

void Tile::onStart() { start(LateStart(0)); }

Routine Tile::LateStart(float waitTime) {
    // Even a wait of 0 yields once: by then every tile of the pattern has been placed.
    co_await seconds(waitTime);
    scale();
    int floor = engine().layers().named("Floor");
    // Without a "Floor" layer nothing can count as a neighbour, and the tile keeps its look.
    uint32_t mask = floor >= 0 ? 1u << floor : 0u;
    if (colliderStartingPoints.size() < 4)
        throw std::runtime_error("needs 4 colliderStartingPoints (top, right, bottom, left), has " +
                                 std::to_string(colliderStartingPoints.size()));
    const Vec2 directions[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    bool covered[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 origin = colliderStartingPoints[static_cast<size_t>(i)]->transform.position().xy();
        covered[i] = engine().module<Physics>().rayTouch(origin, directions[i], kProbeLength, mask) != RayTouch::None;
    }
    t = covered[0];
    r = covered[1];
    d = covered[2];
    l = covered[3];
    dress();
    // The probe points have done their one job: a tower holds thousands of tiles, so they go.
    for (const ObjectRef& point : colliderStartingPoints) {
        Object* p = point.get();
        bool bare = p && p != &object() && p->components().empty() && p->transform.children().empty();
        if (bare) engine().destroy(p);
    }
}

void Tile::scale() {
    if (transform().localPosition().x <= 6) return;
    Vec3 s = transform().localScale();
    transform().setLocalScale({-1, s.y, s.z});
}

void Tile::rotate(float z) { spriteRenderer->object().transform.setLocalEuler({0, 0, z}); }

void Tile::dress() {
    int index = (t ? 8 : 0) | (r ? 4 : 0) | (d ? 2 : 0) | (l ? 1 : 0);
    switch (kDressing[index]) {
        case Dressing::Keep: break;
        case Dressing::Side: pick(side, "side"); break;
        case Dressing::UpperCorner: pick(upperCorners, "upperCorners"); break;
        case Dressing::LowerCorner: pick(lowerCorners, "lowerCorners"); break;
        case Dressing::TurnUp: rotate(90); break;
        case Dressing::TurnDown: rotate(-90); break;
    }
}

void Tile::pick(const std::vector<Sprite>& sprites, const char* listName) {
    if (sprites.empty())
        throw std::runtime_error(std::string("the \"") + listName + "\" sprite list is empty; the tile keeps its sprite");
    spriteRenderer->sprite = sprites[static_cast<size_t>(engine().random().range(0, static_cast<int>(sprites.size())))];
}

}  // namespace vs
