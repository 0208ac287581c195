#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/Schema.h"

namespace vs {

class AudioSource;
class SpriteRenderer;

// A line across the shaft at a height worth knowing (the stored best; a ghost's last height),
// with a label beside it (the WorldLabel on the same object). When the player climbs past it,
// the line flashes, the label changes to `passedText`, `passedSound` plays and OnPassed fires, once.
class HeightMarker : public Component {
public:
    static void describe(Schema<HeightMarker>& s);

    ObjectRef player;          // the object tagged "Player" when unset
    Ref<SpriteRenderer> line;  // flashes when passed
    std::string passedText;    // the label once passed; unchanged when empty
    AudioClip passedSound;
    Ref<AudioSource> source;  // on this object when unset
    float flashSeconds = 0.6f;
    bool passed = false;
    Event OnPassed;

    // Puts the line at world height y (the player's centre passes it there) with this label.
    void place(float y, const std::string& label);

    void onStart() override;
    void onFrame() override;

private:
    float flashFor_ = 0;
    Color lineColor_{1, 1, 1, 1};
};

}  // namespace vs
