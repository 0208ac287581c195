#pragma once
// Small components that the sample scenes in assets/scenes/ use to show one engine feature each.
#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

// Drops a copy of a template every `interval` seconds at a random x, up to `limit` copies.
class Spawner : public Component {
public:
    static void describe(Schema<Spawner>& s);
    TemplateRef templ;
    float interval = 0.5f;
    float spread = 3;
    int limit = 20;
    int spawned = 0;
    void onStart() override;
};

// Removes whatever enters its trigger, and counts it.
class KillZone : public Component {
public:
    static void describe(Schema<KillZone>& s);
    int removed = 0;
    void onTriggerEnter(Collider& other) override;
};

// Moves its object by a fixed velocity every frame, set by code (a kinematic sweep).
class Mover : public Component {
public:
    static void describe(Schema<Mover>& s);
    Vec2 velocity{0, 1};
    void onFrame() override;
};

// A timed routine (blinks the object's target on and off) beside a repeating call (a counter).
class Blinker : public Component {
public:
    static void describe(Schema<Blinker>& s);
    ObjectRef target;
    float onSeconds = 0.5f;
    float offSeconds = 0.25f;
    float tickInterval = 1;
    int blinks = 0;
    int ticks = 0;
    void onStart() override;

private:
    Routine blink();
};

// Keeps the first copy of its object across scene loads and counts the loads it has seen;
// later copies remove themselves, as a music player that must not restart.
class Survivor : public Component {
public:
    static void describe(Schema<Survivor>& s);
    int loadsSeen = 0;
    void onCreate() override;
};

// Loads the scene again every `interval` seconds.
class SceneReloader : public Component {
public:
    static void describe(Schema<SceneReloader>& s);
    float interval = 2;
    void onStart() override;
};

void registerSampleTypes();

}  // namespace vs
