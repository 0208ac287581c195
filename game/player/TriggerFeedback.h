#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class AudioSource;
class Bullet;
class CharacterController2D;
class SpriteRenderer;
class Text;

// What the gun tells the player besides its shots. A reload bar over the knight empties as the
// shot timer runs down; a tap the gun refuses (not ready, or empty) gives a dry click and turns
// the bar red for a moment. Running low is plain: at `lowAt` bullets or fewer the count turns red,
// `lowLabel` reads "LOW" ("EMPTY" at none) and `lowSound` plays once as the count drops that far.
class TriggerFeedback : public Component {
public:
    static void describe(Schema<TriggerFeedback>& s);

    Ref<CharacterController2D> controller;  // on this object when unset
    Ref<Bullet> bullet;                     // on this object when unset
    Ref<SpriteRenderer> reloadBar;          // its x scale follows the shot timer
    Ref<AudioSource> source;                // where the dry click and the warning play
    AudioClip refusedSound;
    AudioClip lowSound;
    float refusedSeconds = 0.3f;  // how long the bar stays red after a refusal
    Color barColor{0.78f, 0.82f, 0.87f, 1};
    Color refusedColor{1, 0.36f, 0.3f, 1};
    int lowAt = 4;
    Ref<Text> countText;                   // the HUD's bullet count, turned red when low
    Ref<Text> lowLabel;                    // "LOW" / "EMPTY"
    Color countColor{1, 0.83f, 0.42f, 1};  // taken from countText when the run starts
    Color lowColor{1, 0.36f, 0.3f, 1};
    int refusals = 0;  // taps refused in this run

    void Refused();

    void onStart() override;
    void onLateFrame() override;

private:
    float refusedFor_ = 0;
    int lastBullets_ = -1;
};

}  // namespace vs
