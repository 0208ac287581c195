/*
 * Small components driven by engine callbacks: timers and routines begin in onStart, movement runs
 * in onFrame, and Survivor settles duplicates in onCreate. Each describe() exposes settings and
 * counters alike as named fields. registerSampleTypes() enters the classes in the global Registry
 * under the names given there.
 */
#include "engine/samples/Samples.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace vs {

void Spawner::describe(Schema<Spawner>& s) {
    s.field("template", &Spawner::templ).field("interval", &Spawner::interval).field("spread", &Spawner::spread);
    s.field("limit", &Spawner::limit).field("spawned", &Spawner::spawned);
}

void Spawner::onStart() {
    every(interval, [this] {
        // The timer keeps running past the limit; further calls just return.
        if (spawned >= limit || !templ.valid()) return;
        Vec3 p = transform().position();
        float x = p.x + engine().random().range(-spread, spread);
        engine().spawn(*templ.templ, {x, p.y, 0});
        ++spawned;
    });
}

void KillZone::describe(Schema<KillZone>& s) { s.field("removed", &KillZone::removed); }

void KillZone::onTriggerEnter(Collider& other) {
    engine().destroy(&other.object());
    ++removed;
}

void Mover::describe(Schema<Mover>& s) { s.field("velocity", &Mover::velocity); }

void Mover::onFrame() {
    Vec3 p = transform().position();
    float dt = engine().time().frameDelta();
    transform().setPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

void Blinker::describe(Schema<Blinker>& s) {
    s.field("target", &Blinker::target).field("onSeconds", &Blinker::onSeconds).field("offSeconds", &Blinker::offSeconds);
    s.field("tickInterval", &Blinker::tickInterval).field("blinks", &Blinker::blinks).field("ticks", &Blinker::ticks);
}

void Blinker::onStart() {
    start(blink());
    every(tickInterval, [this] { ++ticks; });
}

Routine Blinker::blink() {
    while (true) {
        co_await seconds(onSeconds);
        // The target is looked up again after each wait, since it may have gone meanwhile. By
        // default a cycle lasts 0.5 + 0.25 = 0.75 seconds.
        if (Object* t = target.get()) t->setActive(false);
        co_await seconds(offSeconds);
        if (Object* t = target.get()) t->setActive(true);
        ++blinks;
    }
}

void Survivor::describe(Schema<Survivor>& s) { s.field("loadsSeen", &Survivor::loadsSeen); }

void Survivor::onCreate() {
    auto all = engine().findComponents<Survivor>();
    // Alone means first: this copy stays. Otherwise the earlier copy counts the load and this
    // object is destroyed.
    if (all.size() == 1) {
        object().keepOnLoad();
        loadsSeen = 1;
        return;
    }
    for (Survivor* first : all)
        if (first != this) {
            ++first->loadsSeen;
            break;
        }
    engine().destroy(&object());
}

void SceneReloader::describe(Schema<SceneReloader>& s) { s.field("interval", &SceneReloader::interval); }

void SceneReloader::onStart() {
    // self is a parameter because the coroutine keeps its own copy of it; a capture would die with
    // the temporary lambda. Each start reloads once, and the newly loaded scene's component starts
    // the next round.
    start([](SceneReloader* self) -> Routine {
        co_await seconds(self->interval);
        self->engine().loadScene(self->engine().scenePath());
    }(this));
}

void registerSampleTypes() {
    Registry& r = Registry::global();
    r.add<Spawner>("Spawner");
    r.add<KillZone>("KillZone");
    r.add<Mover>("Mover");
    r.add<Blinker>("Blinker");
    r.add<Survivor>("Survivor");
    r.add<SceneReloader>("SceneReloader");
}

}  // namespace vs
