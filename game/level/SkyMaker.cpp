/*
 * Seeds the band with drifting pieces at the start and dresses each new one. GenerateObject spawns
 * and places a child; RandomizeGameObject then reads that local position to choose the direction
 * and end point, so placing has to come first. Sky keeps the maker and start point stored here and
 * calls the same two methods once its piece has crossed.
 */
#include "game/level/SkyMaker.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/Sky.h"

namespace vs {

void SkyMaker::describe(Schema<SkyMaker>& s) {
    s.field("minScale", &SkyMaker::minScale).field("maxScale", &SkyMaker::maxScale);
    s.field("minOpacity", &SkyMaker::minOpacity).field("maxOpacity", &SkyMaker::maxOpacity);
    s.field("minSpeed", &SkyMaker::minSpeed).field("maxSpeed", &SkyMaker::maxSpeed);
    s.field("sprites", &SkyMaker::sprites).field("positions", &SkyMaker::positions);
    s.field("empty", &SkyMaker::empty).field("generated", &SkyMaker::generated);
}

void SkyMaker::onStart() {
    // Each point gets a piece with one chance in the number of points: about one piece in all.
    const int count = static_cast<int>(positions.size());
    // The draws are independent, so a start may yield no piece at all or several.
    for (const Vec3& point : positions)
        if (engine().random().range(0, count) == 0) RandomizeGameObject(GenerateObject(point));
}

Object* SkyMaker::GenerateObject(Vec3 pos) {
    if (!empty.valid()) throw std::runtime_error("SkyMaker on '" + object().name + "': 'empty' names no template");
    Object* piece = engine().spawn(*empty.templ, transform().position(), &object());
    // The piece spawns at the maker's own position and is moved here, because pos is local to the
    // maker.
    piece->transform.setLocalPosition(pos);
    generated = piece;
    return piece;
}

void SkyMaker::RandomizeGameObject(Object* piece) {
    if (!piece) return;
    auto* renderer = piece->get<SpriteRenderer>();
    auto* body = piece->get<RigidBody>();
    auto* sky = piece->get<Sky>();
    if (!renderer || !body || !sky) {
        warnOnce(warnedBadPiece_, "'" + piece->name + "' needs a SpriteRenderer, a RigidBody and a Sky to drift; left as it is");
        return;
    }
    Random& random = engine().random();
    // The piece's alpha is this drawn opacity, so that every piece, replacements too, shows.
    float opacity = random.range(minOpacity, maxOpacity);
    float speed = random.range(minSpeed, maxSpeed);
    if (sprites.empty())
        warnOnce(warnedNoSprites_, "no sprites to choose from; pieces keep their template's picture");
    else
        renderer->sprite = sprites[static_cast<size_t>(random.range(0, static_cast<int>(sprites.size())))];
    renderer->color.a = opacity;

    Vec3 local = piece->transform.localPosition();
    bool leftHalf = local.x < kBandMiddle;
    body->setVelocity({leftHalf ? speed : -speed, 0});
    float s = random.range(minScale, maxScale);
    piece->transform.setLocalScale({s, s, 0});

    sky->skyMaker = this;
    sky->startingPos = {local.x, local.y};
    // A piece at x = 2 drifts right and ends at 12; one at x = 6 or beyond drifts left and ends at
    // 0. Sky tells the direction from the side of the middle this end lies on.
    sky->endingPos = {leftHalf ? kBandWidth : 0.0f, local.y};
}

void SkyMaker::warnOnce(bool& warned, const std::string& text) {
    // Each kind of problem passes its own flag, so one warning does not silence the other.
    if (warned) return;
    warned = true;
    log::warn("SkyMaker on '" + object().name + "': " + text);
}

}  // namespace vs
