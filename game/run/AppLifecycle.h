#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Button;
class Music;
class Scoring;
class World;

// Plays like a phone game should around the run: when the window or phone takes the player's
// attention away, a run in play opens the pause menu and the music holds; the best height is
// saved then and before the program closes. The back key (Escape, a phone's back button, a
// controller's B) closes the open panel, pauses a run, resumes from the pause menu, or on the
// start menu quits. Sits beside World.
class AppLifecycle : public Component {
public:
    // A panel that the back key closes: by clicking its own close button when it has one, so
    // the panel's rules hold (a name panel with no name stays), else by hiding it.
    struct BackTarget {
        ObjectRef panel;
        Ref<Button> button;
        static void describe(Schema<BackTarget>& s);
    };

    static void describe(Schema<AppLifecycle>& s);

    Ref<World> world;                     // found on this object when not set
    Ref<Scoring> scoring;                 // found on this object when not set
    std::vector<BackTarget> backTargets;  // the first one showing is the one closed
    bool quitFromMenu = true;             // desktop: back on the start menu closes the game

    // A run is in play: started, not paused, not lost.
    bool inPlay() const;
    // What the back key does.
    void Back();

    void onStart() override;
    void onFrame() override;
    void onAppEvent(AppEvent event) override;

private:
    void saveBest();
    Music* music() const;
    bool backWasHeld_ = false;
};

}  // namespace vs
