/*
 * Runs a component's coroutines. start() takes a routine to its first wait and keeps its handle in
 * routines_; resumeRoutines() later continues those whose wait is over. Both go through advance(),
 * which logs an error, destroys a routine that has ended and sets the wake time of one that
 * sleeps.
 */
#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeTable.h"

namespace vs {

namespace {
// The routine being resumed right now: stopping it from inside itself waits until it suspends.
thread_local Routine::Handle running;
// Set by stopAllRoutines() when it meets the running routine: a coroutine may be destroyed only
// while suspended, so advance() does it after resume() returns.
thread_local bool stopRunning = false;

// Resumes h; false when it has ended (finished, failed or stopped) and been destroyed.
bool advance(Component& owner, Routine::Handle h) {
    auto& promise = h.promise();
    promise.wait = Routine::Wait::None;
    // Saved and put back because a routine may start another, which nests this call.
    Routine::Handle outer = running;
    bool outerStop = stopRunning;
    running = h;
    stopRunning = false;
    h.resume();
    bool stop = stopRunning;
    running = outer;
    stopRunning = outerStop;
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log::error(types::nameOf(owner) + " on '" + owner.object().name + "': routine: " + e.what());
        } catch (...) {
            log::error(types::nameOf(owner) + " on '" + owner.object().name + "': routine failed");
        }
        h.destroy();
        return false;
    }
    if (h.done() || stop) {
        h.destroy();
        return false;
    }
    if (promise.wait == Routine::Wait::Seconds)
        promise.wakeAt = owner.engine().time().now() + static_cast<double>(promise.seconds);
    return true;
}

Routine repeat(float interval, std::function<void()> fn) {
    while (true) {
        fn();
        if (interval > 0)
            co_await seconds(interval);
        else
            co_await nextFrame();
    }
}
}  // namespace

Component::~Component() {
    stopAllRoutines();
    if (object_) object_->engine().unregisterComponent(*this);
}

void Component::start(Routine routine) {
    if (!routine.valid() || routine.done()) return;
    Routine::Handle h = routine.release();
    if (advance(*this, h)) {
        routines_.push_back(h);
        engine().routinesStarted(*this);
    }
}

void Component::every(float interval, std::function<void()> fn) { start(repeat(interval, std::move(fn))); }

void Component::stopAllRoutines() {
    for (Routine::Handle& h : routines_) {
        if (!h) continue;
        if (h == running)
            stopRunning = true;
        else
            h.destroy();
        h = {};
    }
    routines_.clear();
}

// Called by the engine once per frame, after the frame updates.
void resumeRoutines(Component& c) {
    auto& list = c.routinesForEngine();
    // Routines started during the pass wait for the next one. The size is checked again each turn
    // because a routine may call stopAllRoutines(), which empties the list.
    size_t n = list.size();
    double now = c.engine().time().now();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Routine::Handle h = list[i];
        if (!h) continue;
        auto& p = h.promise();
        bool ready = p.wait == Routine::Wait::Frame || (p.wait == Routine::Wait::Seconds && now + Time::kTolerance >= p.wakeAt);
        if (!ready) continue;
        if (!advance(c, h)) {
            // Cleared rather than erased, so the entries after it keep their index until the pass
            // ends.
            if (i < list.size() && list[i] == h) list[i] = {};
        }
    }
    std::erase_if(list, [](const Routine::Handle& h) { return !h; });
}

}  // namespace vs
