#pragma once
#include "app/Startup.h"

namespace vs {

// `vaultspire play`: the game in a window (portrait 540x960, resizable) at the real frame time,
// until the window closes. Returns the exit code; throws AppError for a bad argument or scene.
int playWindow(const StartOptions& options);

}  // namespace vs
