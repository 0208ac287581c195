#include "engine/platform/Vibration.h"

#include "engine/core/Settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __EMSCRIPTEN__
// navigator.vibrate answers false (and does nothing) where the browser or the phone will not.
EM_JS(void, browserVibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
#endif

namespace vs {

void vibrate(const Settings& settings, int milliseconds) {
    if (settings.tryInt("vibration").value_or(1) == 0) return;
#ifdef __EMSCRIPTEN__
    browserVibrate(milliseconds);
#else
    (void)milliseconds;  // a desktop has no motor to buzz
#endif
}

}  // namespace vs
