#pragma once

namespace vs {

// What happens to the app around the game: the window or phone takes the player's attention
// away or gives it back, a controller goes, or the program is about to close.
enum class AppEvent {
    FocusLost,       // the window lost the keyboard focus, or was minimised or hidden
    FocusGained,     // it has the focus again
    Background,      // a phone sent the app to the background
    Foreground,      // back from the background
    ControllerLost,  // a game controller was unplugged
    PauseRequested,  // a controller's Start button
    Quitting,        // the window closes or the system ends the app: save now
};

// The name the input files and logs use: "focus-lost", "focus-gained", "background", ...
const char* appEventName(AppEvent e);

}  // namespace vs
