#pragma once

namespace vs {

class Settings;

// A short buzz of the device, where it has a motor and allows it (a phone's browser); nothing
// elsewhere, nor when the player's "vibration" setting is 0 (it is on by default).
void vibrate(const Settings& settings, int milliseconds);

}  // namespace vs
