/*
 * Runs the gameplay scene's screens from two sides: subscriptions to the run's outcome bring up
 * the lose screen or take it away, and the buttons' operations change stored settings and then
 * refresh what depends on them. onStart looks up the World on this same object, which the end of
 * the tutorial needs to start the run. The ammunition bar is built once by GenerateBulletsUi and
 * afterwards only laid out anew by fixBulletsBar.
 */
#include "game/run/Ui.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/run/LinkFallback.h"
#include "game/run/Music.h"
#include "game/run/World.h"
#include "game/scores/Scoring.h"
#include "game/services/ServiceSettings.h"

namespace vs {

void Ui::describe(Schema<Ui>& s) {
    s.field("bulletsText", &Ui::bulletsText).field("bulletsUi", &Ui::bulletsUi).field("LoseScreen", &Ui::LoseScreen);
    s.field("gameplayUi", &Ui::gameplayUi).field("LoseHighScoreText", &Ui::LoseHighScoreText);
    s.field("LoseHighScoreTitle", &Ui::LoseHighScoreTitle).field("LoseCurrentScoreText", &Ui::LoseCurrentScoreText);
    s.field("bulletUiPrefab", &Ui::bulletUiPrefab).field("bulletUiHolder", &Ui::bulletUiHolder);
    s.field("bulletBarWidthDistance", &Ui::bulletBarWidthDistance).field("powerUps", &Ui::powerUps);
    s.field("confirmPowerUpButton", &Ui::confirmPowerUpButton);
    s.field("powerUpTitleDescription", &Ui::powerUpTitleDescription).field("world", &Ui::world);
    s.field("movementTutorial", &Ui::movementTutorial).field("shootingTutorial", &Ui::shootingTutorial);
    s.field("generalTutorial", &Ui::generalTutorial).field("privacyPolicyUrl", &Ui::privacyPolicyUrl);
    s.field("audioOn", &Ui::audioOn).field("audioOff", &Ui::audioOff).field("muteImages", &Ui::muteImages);
    s.field("pauseMenu", &Ui::pauseMenu).field("shareButton", &Ui::shareButton).field("gameplayPanel", &Ui::gameplayPanel);
    s.field("ChangeNameButton", &Ui::ChangeNameButton).field("ContinueButton", &Ui::ContinueButton);
    s.field("LoseReasonText", &Ui::LoseReasonText).field("LoseReasonDetail", &Ui::LoseReasonDetail);
    s.field("loseReasons", &Ui::loseReasons).field("loseReasonDetails", &Ui::loseReasonDetails);
    s.field("firstLoseDetails", &Ui::firstLoseDetails);
    s.op("ShowHidePowerUps", &Ui::ShowHidePowerUps).op("setMuteImage", &Ui::setMuteImage);
    s.op("fixBulletsBar", &Ui::fixBulletsBar).op("Continue", &Ui::Continue).op("GenerateBulletsUi", &Ui::GenerateBulletsUi);
    s.op("shownPressTutorial", &Ui::shownPressTutorial).op("shownAllTutorials", &Ui::shownAllTutorials);
    s.op("mute", &Ui::mute).op("privacyPolicy", &Ui::privacyPolicy);
}

void Ui::onStart() {
    // Replaces whatever the layout put in this field; shownAllTutorials uses it without a check,
    // so a World has to sit on this object.
    world = object().get<World>();
    setShown(powerUps, false);
    setMuteImage();
    setShown(shareButton, true);
    setShown(gameplayPanel, true);
    setShown(ChangeNameButton, false);
    setShown(ContinueButton, false);
    // An address given by the scene wins over the one in the service settings.
    if (privacyPolicyUrl.empty()) privacyPolicyUrl = ServiceSettings::load(engine()).privacyPolicyUrl;
    if (RunOutcome* outcome = runOutcome(engine())) {
        // The reason is written before Lost shows the screen, so its lines are in place when it
        // appears. A loss without a reason leaves those lines alone, and without a Scoring beside
        // this component the screen is not shown.
        lost_ = outcome->onLost([this](std::optional<LoseReason> reason) {
            if (reason) setLoseReason(*reason);
            if (const Scoring* scoring = object().get<Scoring>()) Lost(*scoring);
        });
        continued_ = outcome->onContinued([this] { Continue(); });
    }
}

void Ui::ShowHidePowerUps(bool show) { setShown(powerUps, show); }

void Ui::setMuteImage() {
    const Sprite& icon = engine().settings().getInt("mute") == 1 ? audioOff : audioOn;
    for (const ObjectRef& r : muteImages)
        if (Object* o = r.get())
            if (auto* image = o->get<ImageWidget>()) image->sprite = icon;
}

void Ui::GenerateBulletsUi(int maxBullets) {
    bulletsUi.clear();  // earlier icons, if any, stay where they are
    if (!bulletUiPrefab.valid()) return;
    for (int i = 0; i < maxBullets; ++i) {
        Object* icon = engine().spawn(*bulletUiPrefab.templ, {0, 0, 0});
        icon->transform.setParent(bulletUiHolder.get(), true);
        bulletsUi.push_back(ObjectRef(icon));
    }
    // Comes after the list is filled, since the layout walks that list; a full bar is the starting
    // state.
    fixBulletsBar(maxBullets, maxBullets);
}

void Ui::fixBulletsBar(int bullets, int maxBullets) {
    float m = static_cast<float>(maxBullets);
    float width = bulletBarWidthDistance.x, span = bulletBarWidthDistance.y;
    for (size_t i = 0; i < bulletsUi.size(); ++i) {
        Object* icon = bulletsUi[i].get();
        if (!icon) continue;
        int a = static_cast<int>(i);
        // Icons go from the end of the row: with 4 bullets of 6, icons 0 to 3 show and 4 and 5 are
        // hidden.
        icon->setActive(a < bullets);
        if (auto* w = icon->get<Widget>()) w->size.x = width / m;
        // Slots are span / m apart. With the default 560 and 480 and 6 bullets, each icon is about
        // 93.3 wide, the slots are 80 apart, and x runs from 15 - 240 = -225 for the first icon to
        // 175 for the last. Both divisions need maxBullets above zero while there are icons.
        icon->transform.setLocalPosition({2.5f * m - span / 2 + static_cast<float>(a) * span / m, 8, 0});
        icon->transform.setLocalScale({1, 1, 1});
    }
}

void Ui::Lost(const Scoring& scoring) {
    setShown(LoseScreen, true);
    if (Text* t = LoseHighScoreText.get()) t->text = std::to_string(scoring.highscore) + "m";
    if (Text* t = LoseHighScoreTitle.get()) t->text = scoring.brokenHighscore ? "*New* High Score" : "High Score";
    if (Text* t = LoseCurrentScoreText.get()) t->text = std::to_string(scoring.maxHeight) + "m";
    setShown(gameplayUi, false);
}

void Ui::Continue() {
    setShown(LoseScreen, false);
    setShown(gameplayUi, true);
}

void Ui::shownPressTutorial() {
    setShown(movementTutorial, false);
    setShown(shootingTutorial, true);
}

// World reads the stored setting only in its onStart, so its own copy is set here too, before
// GameStart. Otherwise GameStart would take the branch that shows the tutorial again.
void Ui::shownAllTutorials() {
    engine().settings().setInt("tutorialShown", 1);
    setShown(generalTutorial, false);
    world->tutorialShown = 1;
    world->GameStart();
}

void Ui::mute() {
    Settings& settings = engine().settings();
    // Stored before the icons are refreshed, because setMuteImage reads the setting back. A stored
    // value other than 0 turns into 0.
    settings.setInt("mute", settings.getInt("mute") == 0 ? 1 : 0);
    if (Object* musicObject = engine().findWithTag("Music"))
        if (Music* music = musicObject->get<Music>()) music->checkMute();
    setMuteImage();
}

void Ui::privacyPolicy() { LinkFallback::open(engine(), privacyPolicyUrl); }

void Ui::setLoseReason(LoseReason reason) {
    // Continue does not clear this flag, so a run that is lost, continued and lost again still
    // shows its first reason.
    if (reasonGiven_) return;
    reasonGiven_ = true;
    const size_t i = static_cast<size_t>(reason);
    // A reason beyond the end of the list gives an empty line, not an old text.
    if (Text* t = LoseReasonText.get()) t->text = i < loseReasons.size() ? loseReasons[i] : "";
    std::string detail = i < loseReasonDetails.size() ? loseReasonDetails[i] : "";
    const std::string explained = "loseExplained." + std::to_string(i);
    // For reason 2, the first loss shows firstLoseDetails[2] and stores "loseExplained.2" as 1;
    // from the next run on, loseReasonDetails[2] is shown. An empty entry stores nothing, so a
    // text added to it later still gets its first showing.
    if (i < firstLoseDetails.size() && !firstLoseDetails[i].empty() && engine().settings().getInt(explained) != 1) {
        detail = firstLoseDetails[i];
        engine().settings().setInt(explained, 1);
    }
    if (Text* t = LoseReasonDetail.get()) t->text = detail;
}

}  // namespace vs
