#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class CharacterController2D;
class Ui;

// The run's life cycle: the start menu, the tutorial choice, pause, and restart by reloading the
// scene. It drives the engine's time scale from its pause flag every frame.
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
    // Resume hands control back only where the run had it (a store visit holds the knight).
    bool resumingPause_ = false;
    bool canMoveAtPause_ = true;
};

}  // namespace vs
