#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"
#include "game/combat/AmmoDisplay.h"
#include "game/combat/RunOutcome.h"

namespace vs {

class Button;
class Scoring;
class Text;
class World;

// The gameplay scene's screens: the ammunition bar, the lose screen, the tutorial, the mute
// control and the power-up panel. It shows the lose screen when the run is lost and hides it when
// the run goes on (RunOutcome), with the scores of the Scoring beside it.
class Ui : public AmmoDisplay {
public:
    static void describe(Schema<Ui>& s);

    Ref<Text> bulletsText;
    std::vector<ObjectRef> bulletsUi;
    ObjectRef LoseScreen;
    ObjectRef gameplayUi;
    Ref<Text> LoseHighScoreText;
    Ref<Text> LoseHighScoreTitle;
    Ref<Text> LoseCurrentScoreText;
    TemplateRef bulletUiPrefab;
    ObjectRef bulletUiHolder;
    Vec2 bulletBarWidthDistance{560, 480};
    ObjectRef powerUps;
    Ref<Button> confirmPowerUpButton;
    std::vector<Ref<Text>> powerUpTitleDescription;
    Ref<World> world;
    ObjectRef movementTutorial;
    ObjectRef shootingTutorial;
    ObjectRef generalTutorial;
    std::string privacyPolicyUrl;
    Sprite audioOn;
    Sprite audioOff;
    std::vector<ObjectRef> muteImages;
    ObjectRef pauseMenu;
    ObjectRef shareButton;
    ObjectRef gameplayPanel;
    ObjectRef ChangeNameButton;
    ObjectRef ContinueButton;
    Ref<Text> LoseReasonText;              // the lose screen's line that says why
    Ref<Text> LoseReasonDetail;            // and what to do about it next time
    std::vector<std::string> loseReasons;  // one per LoseReason, in its order
    std::vector<std::string> loseReasonDetails;
    // Said instead of loseReasonDetails the first time a run ends that way on this install (kept
    // as the stored setting "loseExplained.N"); an empty entry has nothing more to say.
    std::vector<std::string> firstLoseDetails;

    void ShowHidePowerUps(bool show);
    void setMuteImage();
    void fixBulletsBar(int bullets, int maxBullets) override;
    void Lost(const Scoring& scoring);
    void Continue();
    void GenerateBulletsUi(int maxBullets) override;
    const std::vector<ObjectRef>& bulletIcons() const override { return bulletsUi; }
    Text* bulletCount() const override { return bulletsText.get(); }
    void shownPressTutorial();
    void shownAllTutorials();
    void mute();
    void privacyPolicy();
    // Says on the lose screen why the run ended; the first reason of a run is the one kept.
    void setLoseReason(LoseReason reason);

    void onStart() override;

private:
    bool reasonGiven_ = false;
    RunOutcome::Subscription lost_, continued_;
};

// Shows or hides an object that may be missing; hiding nothing is no fault.
inline void setShown(const ObjectRef& object, bool shown) {
    if (Object* o = object.get()) o->setActive(shown);
}

}  // namespace vs
