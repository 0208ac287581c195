#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Ads;
class Animator;
class CharacterController2D;
class Hearts;
class Scoring;
class Slider;
class Ui;
class World;

// The knight's ammunition and the sequences that end a run (TryLose, Lose) and resume it
// (ContinueGame).
class Bullet : public Component {
public:
    static void describe(Schema<Bullet>& s);

    int bullets = 0;
    int maxBullets = 0;
    int numberOfProjectiles = 0;
    float continueFallSpeed = 9;  // × the frame time: how fast a continued knight starts to sink
    float loseDelay = 0.4f;  // seconds of game time the frozen knight waits before the lose screen
    Ref<Slider> slider;
    Ref<Scoring> scoring;
    Ref<World> world;
    bool lost = false;
    Ref<Ui> ui;
    Ref<Hearts> hearts;
    ObjectRef continueButton;
    Ref<Ads> ads;  // "Ads" in scenes
    std::vector<Ref<Animator>> BulletAnimators;
    Ref<CharacterController2D> characterController2D;

    void AddMaxBullets(int plusBullets, bool reload);
    void AddBullets(int add);
    void RemoveBullets(int remove);
    void AddAdditionalProjectile(int plusProjectiles) { numberOfProjectiles += plusProjectiles; }
    // The defeat sequence, not yet started: the caller starts it on its own component.
    Routine TryLose();
    void Lose();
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
    bool losing_ = false;          // TryLose is under way
    bool defeatHandled_ = false;   // Lose has run for this defeat
};

}  // namespace vs
