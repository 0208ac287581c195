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
#include "tools/difficulty/ScriptedPlayer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Run {
    int height = 0;
    std::string end;  // the lose screen's reason, or "still climbing" when time ran out
    int shops = 0;
};

// One run of the scripted player, from the start menu to its loss or the time running out.
class Climb {
public:
    explicit Climb(uint64_t seed) {
        engine_ = std::make_unique<vs::FullEngine>(vs::EngineConfig{VS_SOURCE_ASSETS, {}, seed, true});
        engine_->settings().setInt("tutorialShown", 1);
        engine_->loadSceneNow("gameplay");
        engine_->startPending();
        player_ = std::make_unique<vs::difficulty::ScriptedPlayer>(*engine_);
        scoring_ = engine_->find("World")->get<vs::Scoring>();
        engine_->frame(kFrame);
        engine_->find("World")->get<vs::World>()->GameStart();
    }

    Run play(float seconds) {
        Run run;
        const int frames = static_cast<int>(seconds / kFrame);
        bool browsing = false;
        vs::CharacterController2D* controller = player_->controller();
        vs::Bullet* bullet = player_->bullet();
        for (int f = 0; f < frames && !bullet->lost; ++f) {
            controller->pressingLeft = controller->pressingRight = false;
            if (controller->canMove && !controller->inLosingScreen) {
                int side = player_->decide();
                if (side < 0) controller->pressingLeft = true;
                if (side > 0) controller->pressingRight = true;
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
                vs::Vec3 p = player_->knight()->transform.position();
                std::fprintf(stderr, "f%d pos %.1f %.1f v %.1f %.1f b%d g%d\n", f, p.x, p.y,
                             player_->body()->velocity().x, player_->body()->velocity().y, bullet->bullets,
                             controller->m_Grounded);
            }
        }
        for (int f = 0; f < 60 && !bullet->lost; ++f) engine_->frame(kFrame);
        run.height = scoring_->maxHeight;
        vs::Ui* ui = engine_->find("World")->get<vs::Ui>();
        run.end = bullet->lost ? (ui->LoseReasonText ? ui->LoseReasonText->text : "lost") : "still climbing";
        if (run.end.empty()) run.end = "lost";
        return run;
    }

private:
    void clickFirstOffer() {
        for (const char* name : player_->offerButtons())
            if (auto* b = engine_->find(name)->get<vs::Button>()) b->click();
    }

    std::unique_ptr<vs::Engine> engine_;
    std::unique_ptr<vs::difficulty::ScriptedPlayer> player_;
    vs::Scoring* scoring_ = nullptr;
    bool trace_ = std::getenv("VS_DIFFICULTY_TRACE") != nullptr;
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
        Climb player(static_cast<uint64_t>(s));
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
