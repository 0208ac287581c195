#include "game/scores/Scoring.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyBests.h"
#include "game/daily/TowerChoice.h"
#include "game/run/LinkFallback.h"
#include "game/run/World.h"
#include "game/scores/PlayCenter.h"
#include "game/services/Recorder.h"
#include "game/services/ServiceSettings.h"
#include "game/services/ShareReferralHandler.h"
#include "game/services/UrlQuery.h"

namespace vs {

void Scoring::describe(Schema<Scoring>& s) {
    s.field("maxHeight", &Scoring::maxHeight).field("currentHeight", &Scoring::currentHeight);
    s.field("meters", &Scoring::meters).field("metersHighScore", &Scoring::metersHighScore);
    s.field("highscore", &Scoring::highscore).field("player", &Scoring::player);
    s.field("brokenHighscore", &Scoring::brokenHighscore).field("leaderboardUi", &Scoring::leaderboardUi);
    s.op("SaveScore", &Scoring::SaveScore).op("CloseLeaderboardUI", &Scoring::CloseLeaderboardUI);
    s.op("SaveBest", &Scoring::SaveBest);
    s.field("PlayCenter", &Scoring::PlayCenter);
    s.op("ShowLeaderboardUI", &Scoring::ShowLeaderboardUI).op("ShowLeaderboard", &Scoring::ShowLeaderboard);
    s.op("ShareToTW", &Scoring::ShareToTW);
    s.field("highscoreKey", &Scoring::highscoreKey).field("board", &Scoring::board);
}

void Scoring::onStart() {
    // A daily climb has the day's best, kept apart from the mode's best of all time.
    if (const TowerChoice* choice = engine().findModule<TowerChoice>(); choice && choice->day()) {
        day_ = choice->day();
        highscore = DailyBests(engine().config().dataDir).best(mode(), *day_);
        storedBest_ = highscore;
        return;
    }
    Settings& settings = engine().settings();
    std::optional<int> stored = settings.tryInt(highscoreKey);
    // Kept as it is on disk; the next saved score replaces it.
    if (!stored && settings.has(highscoreKey))
        log::warn("the stored high score \"" + highscoreKey + "\" is not a number; counting from the backup's, or 0");
    // No stored best counts from 0, whatever the scene held; a damaged copy never lowers it.
    highscore = settings.highestInt(highscoreKey, 0);
    storedBest_ = highscore;
    if (RunOutcome* outcome = runOutcome(engine())) lost_ = outcome->onLost([this](auto) { SaveScore(); });
}

void Scoring::onPhysicsStep() {
    Object* p = player.get();
    if (!p) return;
    float y = p->transform.position().y;
    currentHeight = static_cast<int32_t>(y);  // truncation toward zero: -0.5 is 0
    if (currentHeight > maxHeight) maxHeight = currentHeight;
    if (highscore < maxHeight) {
        highscore = maxHeight;
        brokenHighscore = true;
        // Written as it is beaten, ten metres at a time: a settings write is a file write.
        if (highscore / 10 > storedBest_ / 10) SaveBest();
    }
    if (Text* t = metersHighScore.get()) t->text = std::to_string(highscore) + "m";
    if (Text* t = meters.get()) t->text = std::to_string(maxHeight) + "m";
}

void Scoring::SaveScore() {
    storeBest();
    // The platform's leaderboard holds the mode's best of all time; a day's best is no such thing.
    if (day_) return;
    // A scene without the reference ends the save here; the stored high score stays written.
    if (PlayCenter.empty()) return log::error("Scoring: SaveScore: the PlayCenter reference is not set");
    vs::PlayCenter::SaveScore(engine(), highscore);
}

void Scoring::SaveBest() {
    if (highscore <= storedBest_) return;
    storeBest();
}

void Scoring::storeBest() {
    if (day_)
        DailyBests(engine().config().dataDir).raise(mode(), *day_, highscore);
    else
        engine().settings().setInt(highscoreKey, highscore);
    storedBest_ = highscore;
}

void Scoring::CloseLeaderboardUI() {
    if (Object* o = leaderboardUi.get()) o->setActive(false);
}

void Scoring::ShowLeaderboardUI() {
    if (PlayCenter.empty()) return log::error("Scoring: ShowLeaderboardUI: the PlayCenter reference is not set");
    vs::PlayCenter::ShowLeaderboard(engine());
}

std::string Scoring::shareAddress() const {
    ServiceSettings services = ServiceSettings::load(engine());
    if (services.twitterAddress.empty()) return {};
    // From the start menu no run has been played yet: the best height is the climb to share.
    const World* world = object().get<World>();
    const Object* menu = world ? world->menu.get() : nullptr;
    const int32_t climbed = menu && menu->active() ? std::max(highscore, maxHeight) : maxHeight;
    std::string text = "I just climbed " + std::to_string(climbed) + " in Vaultspire!\n" + descriptionParam + "\nPlay Here:\n" +
                       services.appStoreLink;
    return services.twitterAddress + "?text=" + escapeQueryValue(text);
}

void Scoring::ShareToTW() {
    // A daily run is shared as a challenge: its replay uploaded, an address that races it on
    // that day's tower (the share dialog shows it and copies it).
    const Recorder* recorder = engine().findModule<Recorder>();
    if (day_ && recorder && !recorder->lastDaily().empty())
        if (ShareReferralHandler* share = engine().findComponent<ShareReferralHandler>()) return share->Refer();
    std::string address = shareAddress();
    if (address.empty()) {
        log::warn("sharing is off: assets/config/services.json names no \"twitterAddress\"");
        return;
    }
    LinkFallback::open(engine(), address);
}

}  // namespace vs
