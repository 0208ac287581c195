#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AppEvent.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace vs {

class Collider;
class Engine;

// A behaviour attached to an object. The engine calls the hooks below; a hook that throws ends
// that call only: the engine logs the error and the game goes on.
class Component {
public:
    virtual ~Component();

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform; }
    Engine& engine() const { return object_->engine(); }
    // Rises with every component attached: ties in drawing and listings go by it.
    uint64_t creationOrder() const { return creationOrder_; }

    // While false the component gets no frame, late-frame or physics-step calls; contacts
    // still reach it.
    bool enabled = true;

    /// Called once when the object is created by a scene load or spawned from a template, after
    /// every object of that load or spawn exists and every field (references included) is set.
    virtual void onCreate() {}
    /// Called once, before the component's first frame update (or first physics step).
    virtual void onStart() {}
    /// Called every frame, with engine().time().frameDelta() the scaled frame duration.
    virtual void onFrame() {}
    /// Called every frame after every onFrame and every routine of that frame.
    virtual void onLateFrame() {}
    /// Called before every fixed physics step of 0.02 s of scaled time.
    virtual void onPhysicsStep() {}
    /// Called after a physics step for each pair that began to overlap, where this object's
    /// collider or the other one is a trigger. Never called from inside the physics world.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    /// Called on cameras' components every drawn frame, before the picture is drawn.
    virtual void onPreCull() {}
    /// Called at once on every started, enabled component of active objects when the app loses or
    /// regains the player's attention or is about to close (Engine::appEvent), paused or not.
    virtual void onAppEvent(AppEvent /*event*/) {}

    // Runs the routine now up to its first wait; it then belongs to this component and ends
    // with it.
    void start(Routine routine);
    // Calls fn at once and then every `seconds` of game time for as long as this component lives.
    void every(float seconds, std::function<void()> fn);
    void stopAllRoutines();
    size_t runningRoutines() const { return routines_.size(); }
    std::vector<Routine::Handle>& routinesForEngine() { return routines_; }

    // The engine's per-hook lists: physics step, frame, late frame, pre-cull, routine owners.
    static constexpr int kLists = 5;
    static constexpr int kRoutineList = 4;

private:
    friend class Engine;
    friend class Object;
    Object* object_ = nullptr;
    bool started_ = false;
    bool created_ = false;
    size_t index_ = 0;  // place in the engine's component list
    uint64_t creationOrder_ = 0;
    std::vector<Component*>* typeList_ = nullptr;  // the engine's list of its exact type (typeid is
    size_t typeSlot_ = 0;                          // Component's own by the time it leaves)
    uint32_t hooks_ = ~0u;                         // the per-frame hooks its type overrides
    static constexpr size_t kNotListed = ~size_t{0};
    size_t listSlot_[kLists] = {kNotListed, kNotListed, kNotListed, kNotListed, kNotListed};
    std::vector<Routine::Handle> routines_;
};

// Resumes the component's routines whose wait is over (the engine's routine phase).
void resumeRoutines(Component& c);

template <class T>
Ref<T>::Ref(T* component)
    : owner_(component ? &static_cast<const Component*>(component)->object() : nullptr), component_(component) {}

}  // namespace vs
