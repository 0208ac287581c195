#include "game/services/LocalGameServices.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "game/run/PlayerInfo.h"
#include "game/run/World.h"
#include "game/scores/Backend.h"
#include "game/scores/Leaderboard.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/scores/Scoring.h"
#include "game/services/ReplayShare.h"

namespace vs {

std::shared_ptr<GameServices> makeGameServices(Engine& engine) { return std::make_shared<LocalGameServices>(engine); }

void LocalGameServices::initialise(const GameServicesConfig&) { initialised_ = true; }

GameServices& LocalGameServices::activate() {
    active_ = true;
    if (debugLog_) {
        ScoreServerSettings settings = ScoreServerSettings::load(engine_);
        log::line("game services: active, score server " + (settings.offline() ? std::string("off") : settings.base));
    }
    return *this;
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
    ScoreServerSettings settings = ScoreServerSettings::load(engine_);
    if (settings.offline()) {
        engine_.module<HttpClient>().post([done] { done(false); });
        return;
    }
    std::weak_ptr<LocalGameServices> self = weak_from_this();
    // A one-entry listing tells that the server is there and speaks the game's language.
    engine_.module<HttpClient>().start(settings.listingAddress(1), settings.limits, [self, done](HttpReply reply) {
        std::string ignored;
        bool answers = reply.completed && reply.status >= 200 && reply.status <= 299 &&
                       Backend::parseScores(reply.body, ignored).has_value();
        auto services = self.lock();
        if (!services) return;  // the engine is ending: nobody waits for the answer
        // Signed in to the server: the opens of our shared replays since the last time are news.
        if (answers) replayshare::askNews(services->engine_);
        bool named = !services->engine_.settings().getString("name").empty();
        // Asked on the start menu only: a slow answer must not cover a run already under way.
        const World* world = services->engine_.findComponent<World>();
        bool onMenu = world && world->menu.get() && world->menu.get()->active();
        if (answers && !named && onMenu && !services->askedForName_) {
            services->askedForName_ = true;
            if (PlayerInfo* info = services->engine_.findComponent<PlayerInfo>()) info->OpenUi();
        }
        done(answers && named);
    });
}

void LocalGameServices::reportScore(int64_t score, const std::string&, std::function<void(bool)> done) {
    std::string name = engine_.settings().getString("name");
    auto metres = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    // The score is the scene's mode's: it goes to that mode's board.
    const Scoring* scoring = engine_.findComponent<Scoring>();
    Backend::SaveScore(engine_, name, metres, scoring ? scoring->board : std::string())
        .then([done](const Completion<Nothing>& c) {
            if (done) done(!c.failed());
        });
}

void LocalGameServices::showLeaderboard() {
    if (Leaderboard* board = engine_.findComponent<Leaderboard>())
        board->Open();
    else
        log::warn("game services: this scene has no leaderboard to show");
}

}  // namespace vs
