/*
 * Runs the start menu's switch between the day's tower and a fresh one, and sets up the ghosts of
 * a daily climb. The choice lives in the TowerChoice module, so Toggle changes it there and loads
 * the scene again, and onStart of the new scene reads it to set texts and ghosts. The player's own
 * ghost comes from the files DailyBests kept; the leader's is left to DailyLeader. Each ghost has
 * a named slot in GhostRace starting with "daily:", which is how old ones are found and cleared.
 */
#include "game/daily/DailyClimb.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyBests.h"
#include "game/daily/DailyLeader.h"
#include "game/daily/TowerChoice.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostTrack.h"
#include "game/run/Ui.h"
#include "game/scores/Scoring.h"
#include "game/services/Recorder.h"
#include "game/services/Replay.h"
#include "game/services/RunAssets.h"

namespace vs {

std::string withDay(const std::string& text, const std::string& day) {
    std::string out = text;
    // 5 is the length of "{day}". The search goes on behind the text put in, so a replacement that
    // itself held "{day}" would not loop forever.
    for (size_t at = out.find("{day}"); at != std::string::npos; at = out.find("{day}", at + day.size())) out.replace(at, 5, day);
    return out;
}

void DailyClimb::describe(Schema<DailyClimb>& s) {
    s.field("button", &DailyClimb::button).field("buttonLabel", &DailyClimb::buttonLabel);
    s.field("subtitle", &DailyClimb::subtitle);
    s.field("dailyText", &DailyClimb::dailyText).field("leaveText", &DailyClimb::leaveText);
    s.field("dailySubtitle", &DailyClimb::dailySubtitle).field("overSubtitle", &DailyClimb::overSubtitle);
    s.op("Toggle", &DailyClimb::Toggle);
}

bool DailyClimb::daily() const {
    const TowerChoice* choice = engine().findModule<TowerChoice>();
    return choice && choice->day();
}

void DailyClimb::Toggle() {
    TowerChoice* choice = engine().findModule<TowerChoice>();
    if (!choice) return;
    if (choice->dailyChosen())
        choice->playFresh();
    else
        choice->playDaily();
    // Texts and ghosts are set in onStart alone, so the new choice shows only once the scene has
    // started again.
    engine().loadScene(engine().scenePath());
}

void DailyClimb::onStart() {
    TowerChoice* choice = engine().findModule<TowerChoice>();
    // An engine that cannot choose towers (a replay, a test's bare engine) offers no daily climb.
    if (!choice) return setShown(button, false);
    GhostRace* race = engine().findModule<GhostRace>();
    if (!choice->day()) {
        if (Text* t = buttonLabel.get()) t->text = withDay(dailyText, daily::toText(choice->today()));
        // This prefix covers both "daily:best:" and "daily:leader:" slots, so neither ghost of an
        // earlier daily climb is left in a normal one.
        if (race) race->clearSlots("daily:");
        return;
    }
    std::string day = daily::toText(*choice->day());
    if (Text* t = buttonLabel.get()) t->text = leaveText;
    if (Text* t = subtitle.get()) t->text = withDay(choice->dayOver() ? overSubtitle : dailySubtitle, day);
    // This call and the next read choice->day() without testing it, so they must stay behind the
    // check for a day above.
    raceBestOfDay();
    askForLeader();
}

void DailyClimb::raceBestOfDay() {
    GhostRace* race = engine().findModule<GhostRace>();
    const Scoring* scoring = engine().findComponent<Scoring>();
    const TowerChoice& choice = engine().module<TowerChoice>();
    if (!race || !scoring) return;
    const std::string mode = scoring->mode();
    const std::string slot = "daily:best:" + mode + ":" + daily::toText(*choice.day());
    // Clears the best-run ghosts of other modes and days but spares this slot. Each failure below
    // therefore clears it by name, or a ghost from an earlier start could stay in the race.
    race->clearSlots("daily:best:", slot);
    std::optional<std::filesystem::path> file = DailyBests(engine().config().dataDir).bestTrack(mode, *choice.day());
    if (!file) return race->clear(slot);
    // A run kept by another build of the game climbed another tower: no ghost of it.
    try {
        const Replay kept = Replay::load(ghostTrackBeside(*file));
        // The replay is loaded only for its assets hash, compared with the hash of the assets in
        // use. A replay that carries no hash is let through.
        if (!kept.assets.empty() && kept.assets != runAssetsHash(engine().config().assetsDir)) {
            log::warn("daily: the day's best run was played by another build of the game; it is not raced");
            return race->clear(slot);
        }
    } catch (const ReplayError& e) {
        // A replay that cannot be read also means no ghost, even if the track file is whole, since
        // its tower could not be checked.
        log::warn("daily: the day's best run gives no ghost (" + ghostTrackBeside(*file).string() + ": " + e.what() + ")");
        return race->clear(slot);
    }
    std::ifstream in(*file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    std::optional<GhostTrack> track = GhostTrack::decode(bytes, &why);
    if (!track) {
        log::warn("daily: the day's best run gives no ghost (" + file->string() + ": " + why + ")");
        return race->clear(slot);
    }
    // The track is moved into shared, constant storage, so nothing can be read from the local one
    // afterwards.
    race->race(slot, std::make_shared<const GhostTrack>(std::move(*track)));
}

void DailyClimb::askForLeader() {
    const Scoring* scoring = engine().findComponent<Scoring>();
    const TowerChoice& choice = engine().module<TowerChoice>();
    // Without a Scoring there is no mode to name the board by, so the server is not asked.
    if (scoring) DailyLeader::race(engine(), scoring->mode(), *choice.day());
}

}  // namespace vs
