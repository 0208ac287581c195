#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/combat/RunOutcome.h"

namespace vs {

class CharacterController2D;
class PlayerJetpack;
class Ui;

// The run's life cycle: the start menu, the tutorial choice, pause, and restart by reloading the
// scene. It drives the engine's time scale from its pause flag every frame. A lost run that goes
// on (RunOutcome) waits paused, with the pause menu up, for the player to resume.
class World : public Component {
public:
    static void describe(Schema<World>& s);

    int tutorialShown = 0;
    ObjectRef menu;
    Ref<Ui> ui;
    bool isPaused = false;
    Ref<CharacterController2D> characterController2D;

    void GameStart();
    void Pause(bool checkIfPaused);
    void Retry();

    void onStart() override;
    void onFrame() override;

private:
    // Paused while a store visit held the knight: resuming must leave him to the store.
    bool resumeHeld_ = false;
    Ref<PlayerJetpack> jetpack_;  // the jetpack knight, who flies once the run starts
    RunOutcome::Subscription continued_;
};

}  // namespace vs
