/*
 * Reacts to events from the system and to the back key by pausing the run, holding the music,
 * saving the best height or closing panels. Both paths, onAppEvent and onFrame through Back, ask
 * inPlay before they pause, so a run that is lost, paused or not yet started is left as it is. The
 * back key is polled, and backWasHeld_ carries its state from one frame to the next.
 */
#include "game/run/AppLifecycle.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/combat/Bullet.h"
#include "game/run/Music.h"
#include "game/run/Ui.h"
#include "game/run/World.h"
#include "game/scores/Scoring.h"

namespace vs {

void AppLifecycle::BackTarget::describe(Schema<BackTarget>& s) {
    s.field("panel", &BackTarget::panel).field("button", &BackTarget::button);
}

void AppLifecycle::describe(Schema<AppLifecycle>& s) {
    s.field("world", &AppLifecycle::world).field("scoring", &AppLifecycle::scoring);
    s.field("backTargets", &AppLifecycle::backTargets).field("quitFromMenu", &AppLifecycle::quitFromMenu);
    s.op("Back", &AppLifecycle::Back);
}

void AppLifecycle::onStart() {
    if (!world.get()) world = object().get<World>();
    if (!scoring.get()) scoring = object().get<Scoring>();
    // A back key still held from before a restart is not a new press.
    backWasHeld_ = engine().module<Input>().key("escape");
}

bool AppLifecycle::inPlay() const {
    World* w = world.get();
    // True from here on also means that world is set, which lets onAppEvent use it without a check
    // of its own.
    if (!w || w->isPaused) return false;
    if (Object* menu = w->menu.get(); menu && menu->active()) return false;
    // A missing player or Bullet does not count as a loss: the run is then still in play.
    if (Object* player = engine().findWithTag("Player"))
        if (Bullet* b = player->get<Bullet>(); b && b->lost) return false;
    return true;
}

Music* AppLifecycle::music() const {
    Object* o = engine().findWithTag("Music");
    return o ? o->get<Music>() : nullptr;
}

void AppLifecycle::saveBest() {
    Scoring* s = scoring.get();
    if (!s) return;
    // Only a better height is written: a stored value that could not be read stays on disk.
    s->SaveBest();
}

void AppLifecycle::onAppEvent(AppEvent event) {
    switch (event) {
        case AppEvent::FocusLost:
        case AppEvent::Background:
        case AppEvent::ControllerLost:
            if (inPlay()) world->Pause(true);
            // Losing a controller pauses the run but leaves the music playing, as the player may
            // still be at the screen.
            if (event != AppEvent::ControllerLost)
                if (Music* m = music())
                    if (AudioSource* a = m->_audioSource.get()) a->pause();
            // Saved at each interruption as well as on quitting, because a phone can end a
            // background program without further notice.
            saveBest();
            break;
        case AppEvent::FocusGained:
        case AppEvent::Foreground:
            // The music comes back; the run waits for the player to resume it.
            if (Music* m = music())
                if (AudioSource* a = m->_audioSource.get()) a->resume();
            break;
        case AppEvent::Quitting: saveBest(); break;
        case AppEvent::PauseRequested:
            if (inPlay()) world->Pause(true);
            break;
    }
}

void AppLifecycle::onFrame() {
    bool held = engine().module<Input>().key("escape");
    // Only the change from up to down counts, so a key held for 30 frames calls Back once.
    if (held && !backWasHeld_) Back();
    backWasHeld_ = held;
}

void AppLifecycle::Back() {
    // The order of the list decides: with two panels showing, one press closes the earlier entry
    // and returns, leaving the other for the next press.
    for (BackTarget& t : backTargets) {
        Object* panel = t.panel.get();
        if (!panel || !panel->active()) continue;
        if (Button* b = t.button.get(); b && b->object().active())
            b->click();
        else
            panel->setActive(false);
        return;
    }
    World* w = world.get();
    if (!w) return;
    // Reached only when no listed panel is showing. A paused or lost run gets no action here
    // unless the start menu is active.
    if (inPlay()) {
        w->Pause(true);
    } else if (Object* menu = w->menu.get(); menu && menu->active()) {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
        (void)quitFromMenu;  // a phone's back key (or a web page's Escape) on the start menu is the system's
#else
        if (quitFromMenu) {
            log::line("closing from the start menu");
            engine().requestQuit();
        }
#endif
    }
}

}  // namespace vs
