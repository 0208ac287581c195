// The difficulty check: a scripted player climbs the real gameplay scene headless over many
// seeds and the heights it reaches are printed (median, spread, where and why runs end).
//   vaultspire-difficulty [SEEDS] [FIRST_SEED] [SECONDS]   (defaults 60 1 90)
// The player taps toward the nearest ledge above and fires whenever an enemy is below him; it
// plays no better than a careful newcomer, so its median is a floor for the first climbs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/RegisterGame.h"
#include "game/combat/Bullet.h"
#include "game/player/CharacterController2D.h"
#include "game/run/Ui.h"
#include "game/run/World.h"
#include "game/scores/Scoring.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFeet = 0.45f;  // from the knight's centre to his soles

struct Run {
    int height = 0;
    std::string end;  // the lose screen's reason, or "still climbing" when time ran out
    int shops = 0;
};

struct Target {
    float x = 0, top = 0;
    float approach = 0;  // beside its open end
    bool found = false;
};

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(uint64_t seed) {
        engine_ = std::make_unique<vs::FullEngine>(vs::EngineConfig{VS_SOURCE_ASSETS, {}, seed, true});
        engine_->settings().setInt("tutorialShown", 1);
        engine_->loadSceneNow("gameplay");
        engine_->startPending();
        knight_ = engine_->find("Knight");
        controller_ = knight_->get<vs::CharacterController2D>();
        bullet_ = knight_->get<vs::Bullet>();
        body_ = knight_->get<vs::RigidBody>();
        scoring_ = engine_->find("World")->get<vs::Scoring>();
        floor_ = engine_->layers().named("Floor");
        engine_->frame(kFrame);
        engine_->find("World")->get<vs::World>()->GameStart();
    }

    Run play(float seconds) {
        Run run;
        const int frames = static_cast<int>(seconds / kFrame);
        bool browsing = false;
        for (int f = 0; f < frames && !bullet_->lost; ++f) {
            controller_->pressingLeft = controller_->pressingRight = false;
            if (controller_->canMove && !controller_->inLosingScreen) {
                int side = decide();
                if (side < 0) controller_->pressingLeft = true;
                if (side > 0) controller_->pressingRight = true;
            }
            // The shop's offer: take the first power-up, as a hurried newcomer would.
            if (engine_->find("PowerUpPanel")) {
                clickFirstOffer();
                if (!browsing) ++run.shops;
                browsing = true;
            } else {
                browsing = false;
            }
            engine_->frame(kFrame);
            if (trace_ && f % 10 == 0) {
                vs::Vec3 p = knight_->transform.position();
                std::fprintf(stderr, "f%d pos %.1f %.1f v %.1f %.1f b%d g%d target %d %.1f %.1f\n", f, p.x, p.y,
                             body_->velocity().x, body_->velocity().y, bullet_->bullets, controller_->m_Grounded,
                             target_.found, target_.x, target_.top);
            }
        }
        for (int f = 0; f < 60 && !bullet_->lost; ++f) engine_->frame(kFrame);
        run.height = scoring_->maxHeight;
        vs::Ui* ui = engine_->find("World")->get<vs::Ui>();
        run.end = bullet_->lost ? (ui->LoseReasonText ? ui->LoseReasonText->text : "lost") : "still climbing";
        if (run.end.empty()) run.end = "lost";
        return run;
    }

private:
    // -1 left, +1 right, 0 no shot this frame.
    int decide() {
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

    int toward(float goal, float x) {
        if (std::fabs(goal - x) < 0.5f) return alternate();
        return goal > x ? 1 : -1;
    }

    bool landedOn(float feet) const {
        return controller_->m_Grounded && std::fabs(feet - target_.top) < 0.4f;
    }

    int alternate() { return (flip_ = -flip_); }

    // The side to fire on when an enemy is under him, pellets falling: fire toward the middle.
    int enemyBelow(vs::Vec3 p) const {
        for (vs::Object* e : engine_->findAllWithTag("Enemy")) {
            vs::Vec3 q = e->transform.position();
            if (std::fabs(q.x - p.x) < 1.2f && q.y < p.y && q.y > p.y - 5.0f) return p.x > 0 ? -1 : 1;
        }
        return 0;
    }

    void scanTiles() {
        tiles_.clear();
        for (vs::Object* o : engine_->objects())
            if (o->layer == floor_ && o->active()) tiles_.push_back(o->transform.position());
    }
    bool occupied(float x, float y) const {
        for (const vs::Vec3& t : tiles_)
            if (std::fabs(t.x - x) < 0.5f && std::fabs(t.y - y) < 0.5f) return true;
        return false;
    }

    // The shop landing over this tile's ledge, if any: the place to come down on.
    const vs::Object* shopOver(const vs::Vec3& tile) const {
        for (const char* tag : {"StoreLandingLeft", "StoreLandingRight"})
            for (vs::Object* l : engine_->findAllWithTag(tag)) {
                vs::Vec3 q = l->transform.position();
                if (std::fabs(q.x - tile.x) < 2.5f && q.y > tile.y && q.y < tile.y + 4.0f) return l;
            }
        return nullptr;
    }

    // The nearest floor top that a shot or two reaches, with open air above it and an open end
    // to come up beside.
    Target pickTarget(vs::Vec3 p) const {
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

    void clickFirstOffer() {
        for (const char* name : {"PowerUpButton0", "ConfirmPowerUpButton"})
            if (vs::Object* o = engine_->find(name))
                if (auto* b = o->get<vs::Button>()) b->click();
    }

    std::unique_ptr<vs::Engine> engine_;
    vs::Object* knight_ = nullptr;
    vs::CharacterController2D* controller_ = nullptr;
    vs::Bullet* bullet_ = nullptr;
    vs::RigidBody* body_ = nullptr;
    vs::Scoring* scoring_ = nullptr;
    int floor_ = -1;
    int flip_ = 1;
    bool trace_ = std::getenv("VS_DIFFICULTY_TRACE") != nullptr;
    Target target_;
    std::vector<vs::Vec3> tiles_;
};

int percentile(std::vector<int> v, double q) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    const float seconds = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 90.0f;
    if (seeds < 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: vaultspire-difficulty [SEEDS >= 1] [FIRST_SEED] [SECONDS > 0]\n");
        return 2;
    }
    vs::registerEngineTypes();
    vs::registerGameTypes();
    vs::log::setSink([](const std::string&) {});  // the game's own lines would drown the figures
    std::vector<int> heights;
    std::map<std::string, int> ends;
    std::map<int, int> endBands;  // runs ended in each 10 m band
    int shops = 0;
    for (int s = first; s < first + seeds; ++s) {
        ScriptedPlayer player(static_cast<uint64_t>(s));
        Run r = player.play(seconds);
        heights.push_back(r.height);
        ++ends[r.end];
        ++endBands[r.height / 10 * 10];
        shops += r.shops;
    }
    std::printf("scripted player, %d seeds from %d, up to %.0f s each\n", seeds, first, static_cast<double>(seconds));
    std::printf("height m: median %d  p25 %d  p75 %d  min %d  max %d\n", percentile(heights, 0.5),
                percentile(heights, 0.25), percentile(heights, 0.75), percentile(heights, 0.0), percentile(heights, 1.0));
    std::printf("runs ended by:");
    for (const auto& [why, n] : ends) std::printf("  %s %d", why.c_str(), n);
    std::printf("\nshops visited: %.2f a run\nwhere runs ended:\n", static_cast<double>(shops) / seeds);
    for (const auto& [band, n] : endBands) std::printf("  %3d-%3d m  %s %d\n", band, band + 9, std::string(static_cast<size_t>(n), '#').c_str(), n);
    return 0;
}
