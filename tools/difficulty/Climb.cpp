/*
 * Steps the gameplay scene by hand in fixed kFrame steps and records how a Player fares in it. The
 * constructor brings the scene to a started run and looks up the objects that play() uses. play()
 * then repeats one cycle: look() turns engine state into a Sight, the player answers with a side,
 * the side is set on the controller, and the engine runs a frame. The cycle ends when
 * bullet_->lost is set or the time is used up.
 */
#include "tools/difficulty/Climb.h"

#include <cstdio>
#include <cstdlib>

#include "app/AssetsLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/GameModules.h"
#include "game/combat/Bullet.h"
#include "game/player/CharacterController2D.h"
#include "game/run/Ui.h"
#include "game/run/World.h"
#include "game/run/WorldLabel.h"
#include "game/scores/Scoring.h"
#include "game/shop/ShopArrow.h"

namespace difficulty {

Climb::Climb(uint64_t seed) {
    // Text that is not a number parses as 0 and so selects seed 0.
    if (const char* t = std::getenv("VS_DIFFICULTY_TRACE")) trace_ = std::strtoull(t, nullptr, 10) == seed;
    engine_ = std::make_unique<vs::GameEngine>(vs::EngineConfig{vs::findAssetsDir(), {}, seed, true});
    engine_->settings().setInt("tutorialShown", 1);
    engine_->loadSceneNow("gameplay");
    engine_->startPending();
    knight_ = engine_->find("Knight");
    controller_ = knight_->get<vs::CharacterController2D>();
    bullet_ = knight_->get<vs::Bullet>();
    vs::Object* world = engine_->find("World");
    scoring_ = world->get<vs::Scoring>();
    engine_->frame(kFrame);
    world->get<vs::World>()->GameStart();
}

// Defined here because the header only forward-declares vs::Engine, and unique_ptr needs the
// complete type to delete it.
Climb::~Climb() = default;

Sight look(vs::Engine& engine, bool onScreenOnly) {
    Sight s;
    vs::Object* knight = engine.find("Knight");
    auto* controller = knight->get<vs::CharacterController2D>();
    const vs::Vec3 p = knight->transform.position();
    s.knight = {p.x, p.y};
    s.velocity = knight->get<vs::RigidBody>()->velocity();
    s.grounded = controller->m_Grounded;
    s.bullets = knight->get<vs::Bullet>()->bullets;
    s.shotTimer = controller->shotTimer;
    // These bounds let practically any height through; they stay in force when the whole tower is
    // wanted or there is no main camera.
    s.viewBottom = -1e9f;
    s.viewTop = 1e9f;
    vs::Camera* camera = vs::Camera::main(engine);
    if (onScreenOnly && camera) {
        auto* arrow = engine.find("World")->get<vs::ShopArrow>();
        const float y = camera->transform().position().y;
        s.viewBottom = y - camera->orthographicSize;
        const vs::Object* band = arrow ? arrow->band.get() : nullptr;
        const vs::Widget* under = band ? band->get<vs::Widget>() : nullptr;
        // Without a band widget the top is the camera's upper edge less hiddenTop: with y 10,
        // orthographicSize 8 and hiddenTop 1, the view runs from 2 to 17.
        s.viewTop =
            under ? vs::worldHeightUnder(*under, *camera) : y + camera->orthographicSize - (arrow ? arrow->hiddenTop : 0.0f);
    }
    // Only the height of an object's centre is tested, so a tile cut by the edge counts when its
    // centre is inside.
    auto seen = [&](const vs::Vec3& q) { return q.y > s.viewBottom && q.y < s.viewTop; };
    const int floor = engine.layers().named("Floor");
    for (vs::Object* o : engine.objects())
        if (o->layer == floor && o->active()) {
            const vs::Vec3 q = o->transform.position();
            if (seen(q)) s.tiles.push_back({q.x, q.y});
        }
    for (vs::Object* e : engine.findAllWithTag("Enemy")) {
        const vs::Vec3 q = e->transform.position();
        if (seen(q)) s.enemies.push_back({q.x, q.y});
    }
    for (const char* tag : {"StoreLandingLeft", "StoreLandingRight"})
        for (vs::Object* l : engine.findAllWithTag(tag)) {
            const vs::Vec3 q = l->transform.position();
            if (seen(q)) s.landings.push_back({q.x, q.y});
        }
    return s;
}

// The confirm button is looked up after the first click, so it is found even if that click brings
// it up. A missing button is skipped.
void Climb::clickFirstOffer() {
    for (const char* name : {"PowerUpButton0", "ConfirmPowerUpButton"})
        if (vs::Object* o = engine_->find(name))
            if (auto* b = o->get<vs::Button>()) b->click();
}

Run Climb::play(Player& player, float seconds) {
    Run run;
    // The cast drops a partial frame: 1.51 seconds is 90.6 frames and gives 90.
    const int frames = static_cast<int>(seconds / kFrame);
    bool browsing = false;
    float offerOpenFor = 0;
    int f = 0;
    for (; f < frames && !bullet_->lost; ++f) {
        // Read before the offer click and the frame, so the comparison below covers both. It sees
        // only the net change: one bullet fired and one won in the same frame count as neither.
        const int before = bullet_->bullets;
        const int side = player.hold(look(*engine_, player.seesOnlyTheScreen()));
        // While the knight cannot be controlled both flags are cleared, so no press carries over.
        const bool playing = controller_->canMove && !controller_->inLosingScreen;
        controller_->pressingLeft = playing && side < 0;
        controller_->pressingRight = playing && side > 0;
        if (engine_->find("PowerUpPanel")) {
            // Counted only on the first frame the panel is found; browsing must fall back to false
            // before another shop counts.
            if (!browsing) ++run.shops;
            browsing = true;
            offerOpenFor += kFrame;
            if (offerOpenFor >= player.readingSeconds()) clickFirstOffer();
        } else {
            browsing = false;
            offerOpenFor = 0;
        }
        engine_->frame(kFrame);
        // Every sixth frame gives ten trace lines per second of game time.
        if (trace_ && f % 6 == 0) {
            const vs::Vec3 p = knight_->transform.position();
            const vs::Vec2 v = knight_->get<vs::RigidBody>()->velocity();
            std::fprintf(stderr, "t%5.1f x%5.1f y%5.1f vx%5.1f vy%5.1f b%2d %s%s press %d\n", static_cast<double>(f) * kFrame,
                         p.x, p.y, v.x, v.y, bullet_->bullets, controller_->m_Grounded ? "G" : " ",
                         controller_->canMove ? " " : "W", side);
        }
        if (bullet_->bullets < before) run.shots += before - bullet_->bullets;
        // The shop's refill comes with the click that ends the offer, before the frame.
        if (bullet_->bullets > before) (browsing ? run.refilled : run.won) += bullet_->bullets - before;
    }
    // Computed before the settling frames below, so they do not lengthen the run.
    run.seconds = static_cast<float>(f) * kFrame;
    // A defeat shows its reason once the knight's short freeze is over.
    vs::Ui* ui = engine_->find("World")->get<vs::Ui>();
    auto told = [&] { return bullet_->lost && ui->LoseReasonText && !ui->LoseReasonText->text.empty(); };
    // Waits at most 60 frames, one second of game time, for the reason text.
    for (int settle = 0; settle < 60 && !told(); ++settle) engine_->frame(kFrame);
    run.height = scoring_->maxHeight;
    run.end = bullet_->lost ? (ui->LoseReasonText ? ui->LoseReasonText->text : "lost") : "still climbing";
    // The text can still be empty after the wait, so a lost run gets a plain reason.
    if (run.end.empty()) run.end = "lost";
    return run;
}

}  // namespace difficulty
