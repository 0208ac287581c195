#include "game/run/World.h"

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/player/CharacterController2D.h"
#include "game/player/PlayerJetpack.h"
#include "game/run/Music.h"
#include "game/run/Ui.h"
#include "game/services/Recorder.h"

namespace vs {

void World::describe(Schema<World>& s) {
    s.field("tutorialShown", &World::tutorialShown).field("menu", &World::menu).field("ui", &World::ui);
    s.field("isPaused", &World::isPaused).field("characterController2D", &World::characterController2D);
    s.op("GameStart", &World::GameStart).op("Pause", &World::Pause).op("Retry", &World::Retry);
}

void World::onStart() {
    tutorialShown = engine().settings().getInt("tutorialShown");
    if (Object* musicObject = engine().findWithTag("Music"))
        if (Music* music = musicObject->get<Music>()) music->PlayMusic();
    if (Object* player = engine().findWithTag("Player")) {
        characterController2D = player->get<CharacterController2D>();
        jetpack_ = player->get<PlayerJetpack>();
    }
    if (RunOutcome* outcome = runOutcome(engine()))
        continued_ = outcome->onContinued([this] {
            Pause(false);
            isPaused = true;
        });
}

void World::onFrame() {
    engine().time().setScale(isPaused ? 0.0f : 1.0f);
    // Held, not pressed: while R stays down the scene is loaded again on every frame.
    if (engine().module<Input>().key("R")) Retry();
}

void World::GameStart() {
    setShown(menu, false);
    setShown(ui->pauseMenu, false);
    isPaused = false;
    // A shot controller held by a store on pause keeps him held; the jetpack has its own leave below.
    if (CharacterController2D* c = characterController2D.get(); c && !resumeHeld_) c->canMove = true;
    resumeHeld_ = false;
    if (PlayerJetpack* j = jetpack_.get()) j->canMove = true;
    if (tutorialShown == 1) {
        setShown(ui->generalTutorial, false);
        setShown(ui->gameplayUi, true);
    } else {
        setShown(ui->generalTutorial, true);
    }
    if (Recorder* recorder = engine().findModule<Recorder>()) recorder->startRecording();
    if (GhostTrackRecorder* track = engine().findModule<GhostTrackRecorder>()) track->runStarted();
}

void World::Pause(bool checkIfPaused) {
    if (checkIfPaused && engine().time().scale() == 0.0f) return;
    // In a run (not on the start menu) a knight who may not move is walked or held by a store.
    Object* m = menu.get();
    if (CharacterController2D* c = characterController2D.get(); c && !(m && m->active()) && !isPaused) resumeHeld_ = !c->canMove;
    isPaused = true;
    setShown(ui->pauseMenu, true);
    setShown(menu, false);
}

void World::Retry() {
    if (tutorialShown == 0) {
        tutorialShown = 1;
        engine().settings().setInt("tutorialShown", 1);
        if (Ui* u = ui.get()) setShown(u->generalTutorial, false);
    }
    // The scene being played is the one loaded again (the gameplay scene in the shipped game).
    engine().loadScene(engine().scenePath());
}

}  // namespace vs
