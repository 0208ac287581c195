/*
 * Adds AudioSource to the global type registry on the first call; later calls return at once.
 */
#include "engine/audio/RegisterAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Schema.h"

namespace vs {

void registerAudioTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global().add<AudioSource>("AudioSource");
}

}  // namespace vs
