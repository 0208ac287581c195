#pragma once
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/combat/RunOutcome.h"

namespace vs {

class AmmoDisplay;
class Animator;
class CharacterController2D;
class Hearts;
class Slider;

// The knight's ammunition and the sequences that end a run (TryLose, Lose) and resume it
// (ContinueGame). The end is told to the engine's RunOutcome, whose listeners show the lose
// screen, save the score, stop the recording and count towards an advertisement.
class Bullet : public Component {
public:
    static void describe(Schema<Bullet>& s);

    int bullets = 0;
    int maxBullets = 0;
    int numberOfProjectiles = 0;
    float continueFallSpeed = 9;  // × the frame time: how fast a continued knight starts to sink
    float loseDelay = 0.4f;       // seconds of game time the frozen knight waits before the lose screen
    Ref<Slider> slider;
    bool lost = false;
    Ref<AmmoDisplay> ui;  // the HUD's bar and count
    Ref<Hearts> hearts;
    ObjectRef continueButton;
    std::vector<Ref<Animator>> BulletAnimators;
    Ref<CharacterController2D> characterController2D;

    void AddMaxBullets(int plusBullets, bool reload);
    void AddBullets(int add);
    void RemoveBullets(int remove);
    void AddAdditionalProjectile(int plusProjectiles) { numberOfProjectiles += plusProjectiles; }
    // The defeat sequence, not yet started: the caller starts it on its own component. The
    // first reason given for a defeat is the one told.
    Routine TryLose(std::optional<LoseReason> reason = {});
    void Lose(std::optional<LoseReason> reason);
    void Lose() { Lose(std::nullopt); }  // a run ended by hand (a script, a test): no reason
    // An interstitial failed to show: the losing step runs once more for the same defeat, which
    // saves again and asks for the advertisement again.
    void LoseAgain();
    void ContinueGame();
    // The run is lost, or its defeat is under way.
    bool defeated() const { return lost || losing_; }

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void redraw();
    // One defeat runs its sequence once, however many hits, checks or zones declare it.
    bool losing_ = false;               // TryLose is under way
    bool defeatHandled_ = false;        // Lose has run for this defeat
    std::optional<LoseReason> reason_;  // why this defeat happens
};

}  // namespace vs
