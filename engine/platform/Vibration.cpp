#include "engine/platform/Vibration.h"

#include "engine/core/Settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vs {

void vibrate(const Settings& settings, int milliseconds) {
    if (settings.tryInt("vibration").value_or(1) == 0) return;
#ifdef __EMSCRIPTEN__
    // navigator.vibrate answers false (and does nothing) where the browser or the phone will not.
    EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, milliseconds);
#else
    (void)milliseconds;  // a desktop has no motor to buzz
#endif
}

}  // namespace vs
