#include "tools/difficulty/ScriptedPlayer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/Bullet.h"
#include "game/player/CharacterController2D.h"

namespace vs::difficulty {

namespace {
constexpr float kFeet = 0.45f;  // from the knight's centre to his soles
}  // namespace

ScriptedPlayer::ScriptedPlayer(vs::Engine& engine) : engine_(engine) {
    knight_ = engine_.find("Knight");
    controller_ = knight_->get<vs::CharacterController2D>();
    bullet_ = knight_->get<vs::Bullet>();
    body_ = knight_->get<vs::RigidBody>();
    floor_ = engine_.layers().named("Floor");
}

std::vector<const char*> ScriptedPlayer::offerButtons() const {
    std::vector<const char*> buttons;
    for (const char* name : {"PowerUpButton0", "ConfirmPowerUpButton"})
        if (engine_.find(name)) buttons.push_back(name);
    return buttons;
}

int ScriptedPlayer::decide() {
    if (controller_->shotTimer > 0 || bullet_->bullets <= 0) return 0;
    const vs::Vec3 p = knight_->transform.position();
    const vs::Vec2 v = body_->velocity();
    const float feet = p.y - kFeet;
    if (int side = enemyBelow(p); side != 0) return side;
    scanTiles();
    if (!target_.found || landedOn(feet) || target_.top < feet - 3.0f) target_ = pickTarget(p);
    if (!target_.found) return controller_->m_Grounded || v.y < 0 ? toward(0, p.x) : 0;
    const bool above = feet > target_.top + 0.2f;
    // Below the ledge he goes up beside its open end, then over it and down onto it.
    const float goal = above ? target_.x : target_.approach;
    if (above && std::fabs(target_.x - p.x) < 0.8f) return 0;
    if (controller_->m_Grounded) return toward(goal, p.x);
    if (v.y < 0.5f && feet < target_.top + 1.0f) return toward(goal, p.x);
    return 0;
}

int ScriptedPlayer::toward(float goal, float x) {
    if (std::fabs(goal - x) < 0.5f) return alternate();
    return goal > x ? 1 : -1;
}

bool ScriptedPlayer::landedOn(float feet) const {
    return controller_->m_Grounded && std::fabs(feet - target_.top) < 0.4f;
}

// The side to fire on when an enemy is under him, pellets falling: fire toward the middle.
int ScriptedPlayer::enemyBelow(vs::Vec3 p) const {
    for (vs::Object* e : engine_.findAllWithTag("Enemy")) {
        vs::Vec3 q = e->transform.position();
        if (std::fabs(q.x - p.x) < 1.2f && q.y < p.y && q.y > p.y - 5.0f) return p.x > 0 ? -1 : 1;
    }
    return 0;
}

void ScriptedPlayer::scanTiles() {
    tiles_.clear();
    for (vs::Object* o : engine_.objects())
        if (o->layer == floor_ && o->active()) tiles_.push_back(o->transform.position());
}
bool ScriptedPlayer::occupied(float x, float y) const {
    for (const vs::Vec3& t : tiles_)
        if (std::fabs(t.x - x) < 0.5f && std::fabs(t.y - y) < 0.5f) return true;
    return false;
}

// The shop landing over this tile's ledge, if any: the place to come down on.
const vs::Object* ScriptedPlayer::shopOver(const vs::Vec3& tile) const {
    for (const char* tag : {"StoreLandingLeft", "StoreLandingRight"})
        for (vs::Object* l : engine_.findAllWithTag(tag)) {
            vs::Vec3 q = l->transform.position();
            if (std::fabs(q.x - tile.x) < 2.5f && q.y > tile.y && q.y < tile.y + 4.0f) return l;
        }
    return nullptr;
}

// The nearest floor top that a shot or two reaches, with open air above it and an open end
// to come up beside.
ScriptedPlayer::Target ScriptedPlayer::pickTarget(vs::Vec3 p) const {
    const float feet = p.y - kFeet;
    Target best;
    float bestScore = 1e9f;
    for (const vs::Vec3& t : tiles_) {
        const float top = t.y + 0.5f;
        const float dy = top - feet;
        if (dy < 0.8f || dy > 6.0f || std::fabs(t.x) > 5.6f) continue;
        if (occupied(t.x, t.y + 1) || occupied(t.x, t.y + 2)) continue;
        for (int side : {-1, 1}) {
            const float ax = t.x + static_cast<float>(side) * 1.2f;
            if (std::fabs(ax) > 5.4f || occupied(t.x + static_cast<float>(side), t.y)) continue;
            // A shop's sign is in view from below: its ledges are worth the detour.
            const vs::Object* shop = shopOver(t);
            const float score = std::fabs(ax - p.x) + dy * 0.7f - (shop ? 4.0f : 0.0f);
            if (score < bestScore) {
                bestScore = score;
                best = {shop ? shop->transform.position().x : t.x, top, ax, true};
            }
        }
    }
    return best;
}

}  // namespace vs::difficulty
