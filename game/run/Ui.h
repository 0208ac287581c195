#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"

namespace vs {

class Button;
class Scoring;
class Text;
class World;

// Why a run ended, as the lose screen tells the player; indexes Ui::loseReasons.
enum class LoseReason { OutOfBullets = 0, OutOfHearts = 1, FellBehind = 2 };

// The gameplay scene's screens: the ammunition bar, the lose screen, the tutorial, the mute
// control and the power-up panel.
class Ui : public Component {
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
    Ref<Text> LoseReasonText;                     // the lose screen's line that says why
    Ref<Text> LoseReasonDetail;                   // and what to do about it next time
    std::vector<std::string> loseReasons;         // one per LoseReason, in its order
    std::vector<std::string> loseReasonDetails;
    // Said instead of loseReasonDetails the first time a run ends that way on this install (kept
    // as the stored setting "loseExplained.N"); an empty entry has nothing more to say.
    std::vector<std::string> firstLoseDetails;

    void ShowHidePowerUps(bool show);
    void setMuteImage();
    void fixBulletsBar(int bullets, int maxBullets);
    void Lost(const Scoring& scoring);
    void Continue();
    void GenerateBulletsUi(int maxBullets);
    void shownPressTutorial();
    void shownAllTutorials();
    void mute();
    void privacyPolicy();
    // Says on the lose screen why the run ended; the first reason of a run is the one kept.
    void setLoseReason(LoseReason reason);

    void onStart() override;

private:
    bool reasonGiven_ = false;
};

// Shows or hides an object that may be missing; hiding nothing is no fault.
inline void setShown(const ObjectRef& object, bool shown) {
    if (Object* o = object.get()) o->setActive(shown);
}

}  // namespace vs
