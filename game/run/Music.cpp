/*
 * Keeps one music object alive over scene loads and sets the global volume from the stored "mute"
 * setting. Muting only changes the volume and does not stop the source.
 */
#include "game/run/Music.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace vs {

void Music::describe(Schema<Music>& s) {
    s.op("PlayMusic", &Music::PlayMusic).op("checkMute", &Music::checkMute).op("StopMusic", &Music::StopMusic);
}

void Music::onCreate() {
    _audioSource = object().get<AudioSource>();
    checkMute();
    // The first copy keeps playing across restarts; the copy a reload brings removes itself.
    if (engine().count<Music>() == 1)
        object().keepOnLoad();
    else
        engine().destroy(&object());
}

// Only a stored 1 silences the game; any other number gives full volume.
void Music::checkMute() { engine().module<Audio>().setVolume(engine().settings().getInt("mute") == 1 ? 0.0f : 1.0f); }

void Music::PlayMusic() {
    // World asks for music at each scene start; a track already playing is left to run, not
    // restarted.
    if (AudioSource* s = _audioSource.get())
        if (!s->isPlaying()) s->play();
}

void Music::StopMusic() {
    if (AudioSource* s = _audioSource.get()) s->stop();
}

}  // namespace vs
