#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class AudioSource;

// Background music from one object that outlives scene reloads; also applies the stored mute
// setting to the game's global volume.
class Music : public Component {
public:
    static void describe(Schema<Music>& s);

    Ref<AudioSource> _audioSource;

    void PlayMusic();
    void checkMute();
    void StopMusic();

    void onCreate() override;
};

}  // namespace vs
