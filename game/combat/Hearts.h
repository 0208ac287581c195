#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "game/camera/CameraControl.h"

namespace vs {

class Bullet;
class CharacterController2D;

// The knight's health: an enemy contact costs a heart, then a short invulnerability; the last
// heart starts the defeat sequence.
class Hearts : public Component {
public:
    static void describe(Schema<Hearts>& s);

    int currentHearts = 1;
    int maxHearts = 3;
    std::vector<ObjectRef> heartImages;
    Ref<Bullet> bullet;
    float heartLosingCooldown = 1.0f;
    bool canLoseHeart = true;
    Ref<CharacterController2D> characterController2D;
    TemplateRef splatter;
    TemplateRef hitPe;
    AudioClip hitSound;  // played at each hit
    // A voice of its own, so a hit and a shot never cut each other off; the object's source when unset.
    Ref<AudioSource> hitSource;
    ShakeStrength hitShake{0.5f, 4, 80};  // the hard kick of every hit

    void addHearts(int num);
    Routine heartLoseCd();

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

private:
    void redrawImages();
};

}  // namespace vs
