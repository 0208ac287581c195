/*
 * Runs the game's objects and components through a frame. Objects live in numbered slots whose
 * generation advances on death, so a stale reference resolves to null. A component is registered,
 * gets onCreate with its subtree, then onStart once its object is active, and after that is called
 * from per-hook lists. Within a pass the lists only grow or get null entries, so the running loops
 * keep valid indexes; compact() closes the gaps when the frame finishes or a scene is removed.
 * Destruction and scene loads asked for in hooks are queued until the frame's end, where a load
 * splits the rest of the frame into parts run by continueFrame().
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/TypeTable.h"

namespace vs {

namespace {
// Entry i is the hook bit that puts a component in lists_[i], so the order here must match the
// list numbers below. The routine list has no entry: routinesStarted() fills it.
constexpr uint32_t kListHooks[Component::kLists - 1] = {kHookStep, kHookFrame, kHookLateFrame, kHookPreCull};
constexpr int kStepList = 0, kFrameList = 1, kLateList = 2, kPreCullList = 3;
}  // namespace

// Ids are handed out across the whole process on a type's first use, not per engine. An engine
// that adds only the module type with id 2 has a byModuleId_ of size 3 with nulls at 0 and 1.
size_t detail::nextModuleId() {
    static size_t next = 0;
    return next++;
}

// Both random sources come from the one seed but are separate objects, so draws from one do not
// shift the other.
Engine::Engine(const EngineConfig& config)
    : config_(config), random_(config.seed), levelRandom_(Random::levelSeed(config.seed)), screenSize_(config.screenSize) {
    settings_ = std::make_unique<Settings>(config.dataDir);
}

Engine::~Engine() {
    // Children before parents, so that every object is whole while its components go; the
    // modules go after the objects, last added first.
    for (ObjectRef& root : roots(false))
        if (Object* o = root.get()) destroyNow(o);
    while (!modules_.empty()) {
        // A module gone is found no more: what an earlier one finishes in its teardown (an HTTP
        // request's answer) may look for it.
        std::replace(byModuleId_.begin(), byModuleId_.end(), modules_.back().get(), static_cast<Module*>(nullptr));
        modules_.pop_back();
    }
}

// ---- modules

void Engine::addModule(std::unique_ptr<Module> m) {
    // The reference is taken first because m is null after the move. The module itself stays where
    // it is when modules_ grows, and add() has already entered it in byModuleId_, so start() can
    // look it up or add further modules.
    Module& ref = *m;
    modules_.push_back(std::move(m));
    ref.start(*this);
}

// Modules without a section are passed over, so an empty key finds none. If two modules name the
// same section, the one added first wins.
Module* Engine::sectionReader(std::string_view key) const {
    for (auto& m : modules_)
        if (!m->sceneSection().empty() && m->sceneSection() == key) return m.get();
    return nullptr;
}

// The pointer leads into a map node, so adding other values later does not invalidate it.
const ObjectValue* Engine::objectValue(std::string_view name) const {
    auto it = objectValues_.find(name);
    return it == objectValues_.end() ? nullptr : &it->second;
}

void Engine::objectMoved(Object& o) {
    for (Module* m : watchers_) m->objectMoved(o);
}

void Engine::objectActiveChanged(Object& o) {
    for (Module* m : watchers_) m->objectActiveChanged(o);
}

SceneBuilder& Engine::builder() const {
    if (!builder_) throw std::logic_error("the engine has no scene builder: scenes and templates cannot be read");
    return *builder_;
}

// Only parentless objects are looked at, so keepOnLoad_ on a child has no effect here: the child
// shares the fate of its root.
std::vector<ObjectRef> Engine::roots(bool skipKept) const {
    // References, not pointers: destroying one root must not leave the next one dangling.
    std::vector<ObjectRef> out;
    for (Object* o : order_)
        if (o && !o->transform.parent() && !(skipKept && o->keepOnLoad_)) out.emplace_back(o);
    return out;
}

// A throwing hook ends only its own call; the pass goes on and the component stays enabled. The
// component and its object are read after the throw, so they must still exist then, which the
// deferred destroy() provides.
template <class F>
void Engine::safeCall(Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(types::nameOf(c) + " on '" + c.object().name + "': " + hook + ": " + e.what());
    } catch (...) {
        log::error(types::nameOf(c) + " on '" + c.object().name + "': " + hook + " failed");
    }
}

// Calls one per-frame hook on every started, enabled component of an active object whose type
// overrides it. Components added meanwhile wait for the next pass.
void Engine::callHook(int list, const char* hook, void (Component::*fn)()) {
    std::vector<Component*>& l = lists_[static_cast<size_t>(list)];
    size_t n = l.size();
    // The list is read again by index on every turn because a hook may add components and make the
    // vector reallocate. The conditions are tested just before the call, so a component switched
    // off by an earlier hook in this pass is skipped.
    for (size_t i = 0; i < n; ++i) {
        Component* c = l[i];
        if (c && c->started_ && c->enabled && c->object().active()) safeCall(*c, hook, [&] { (c->*fn)(); });
    }
}

// The stored slot doubles as the membership mark, so joining twice does nothing. An owner that
// left and joins again goes to the end of the list.
void Engine::joinList(Component& c, int list) {
    size_t& slot = c.listSlot_[list];
    if (slot != Component::kNotListed) return;
    auto& l = lists_[static_cast<size_t>(list)];
    slot = l.size();
    l.push_back(&c);
}

void Engine::leaveList(Component& c, int list) {
    size_t& slot = c.listSlot_[list];
    auto& l = lists_[static_cast<size_t>(list)];
    // The entry is blanked, not erased, because callHook() or runRoutines() may be walking this
    // list, and erasing would make it skip a component.
    if (slot < l.size() && l[slot] == &c) l[slot] = nullptr;
    slot = Component::kNotListed;
    removedComponents_ = true;
}

// ---- objects

Object& Engine::create(std::string name, Object* parent) {
    uint32_t index;
    // A reused slot already had its generation advanced by destroyNow(). If slot 7 held an object
    // of generation 1, the next one there has generation 2, and an old reference (7, 1) does not
    // reach it.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.object = std::make_unique<Object>(*this, std::move(name));
    Object& o = *slot.object;
    o.slot_ = index;
    o.generation_ = slot.generation;
    // Unlike slots, creation numbers are not reused, so appending keeps order_ sorted, which the
    // search in destroyNow() needs.
    o.creationIndex = creationCounter_++;
    order_.push_back(&o);
    ++live_;
    if (parent) o.transform.setParent(parent, false);
    return o;
}

// destroyNow() advances the generation before the object's destructor runs, so a reference already
// reads as null during teardown.
Object* Engine::resolve(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.object.get() : nullptr;
}

Object* Engine::spawn(const Template& t, Vec3 position, Object* parent) {
    Object* root = builder().instantiate(*this, t);
    // The parent is set before the position, as the position is a world one and must hold under
    // that parent. created() comes last so that onCreate sees the final transform.
    if (parent) root->transform.setParent(parent, false);
    root->transform.setLocalEuler({0, 0, 0});
    root->transform.setPosition(position);
    created(*root);
    return root;
}

Object* Engine::spawn(std::string_view templateName, Vec3 position, Object* parent) {
    return spawn(builder().templ(templateName), position, parent);
}

void Engine::created(Object& root) {
    // The components are collected before any hook runs, parents before children, since hooks may
    // change the tree. Those already created are left out, so a second call on a subtree reaches
    // only new ones.
    std::vector<Component*> fresh;
    struct Walk {
        static void run(Object& o, std::vector<Component*>& out) {
            for (auto& c : o.components())
                if (!c->created_) out.push_back(c.get());
            for (Object* child : o.transform.children()) run(*child, out);
        }
    };
    Walk::run(root, fresh);
    // Every component of the subtree is marked first: a hook may look its siblings up.
    for (Component* c : fresh) c->created_ = true;
    // created_ is one of the conditions startPending() tests, so the waiting list has to be looked
    // through again.
    mayStartMore();
    // If a hook gets the root removed at once, the collected pointers are dead and the loop must
    // stop. A plain destroy() only queues and does not end it.
    ObjectRef alive(&root);
    for (Component* c : fresh) {
        if (!alive) break;
        safeCall(*c, "onCreate", [&] { c->onCreate(); });
    }
}

// The whole subtree is marked, so lookups and startPending() pass it over from now on, but only
// its top is queued. If a child was queued earlier in its own right, whichever entry comes second
// is either the surviving parent or a reference that reads as missing.
void Engine::destroy(Object* object) {
    if (!object || object->destroyPending_) return;
    struct Walk {
        static void run(Object& o) {
            o.destroyPending_ = true;
            for (Object* c : o.transform.children()) run(*c);
        }
    };
    Walk::run(*object);
    pendingDestroy_.push_back(ObjectRef(object));
}

void Engine::destroy(Object* object, float seconds) {
    if (!object) return;
    // The deadline is in scaled time: 2 seconds at a scale of 0.5 take 4 real seconds. The object
    // is not marked until then, and if it dies sooner the entry resolves to null, which destroy()
    // ignores.
    timedDestroy_.push_back({ObjectRef(object), time_.now() + static_cast<double>(seconds)});
}

void Engine::destroyNow(Object* o) {
    // Children first, then the object leaves its parent, then its slot moves on a generation so
    // that every reference to it reads as missing from here on.
    while (!o->transform.children().empty()) destroyNow(o->transform.children().back());
    // Erasing itself from the parent's children is what lets the loop above come to an end.
    if (o->transform.parent()) {
        auto& siblings = o->transform.parent()->transform.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        o->transform.parent_ = nullptr;
    }
    // order_ is sorted by creation, so the entry is found by halving.
    auto it = std::lower_bound(order_.begin(), order_.end(), o->creationIndex,
                               [](Object* a, uint64_t idx) { return a == nullptr ? false : a->creationIndex < idx; });
    // Blanked entries compare as not smaller, which sends the search left, so it lands at or
    // before the object and the scan covers the rest. With [3, null, null, 8, 9] and target 8 it
    // lands on position 1 and walks on to position 3.
    for (; it != order_.end(); ++it)
        if (*it == o) {
            *it = nullptr;
            break;
        }
    Slot& slot = slots_[o->slot_];
    // The order matters. The generation moves first so that references fail while components are
    // torn down, and the slot is freed last so that an object created meanwhile cannot take it.
    // The index is copied because o is gone by then and slots_ may have reallocated.
    ++slot.generation;
    uint32_t index = o->slot_;
    std::unique_ptr<Object> dying = std::move(slot.object);
    dying.reset();
    freeSlots_.push_back(index);
    --live_;
    removedObjects_ = true;
}

// Goes in creation order, so the oldest match wins. Objects marked by destroy() are skipped
// although they live until the frame's end.
Object* Engine::find(std::string_view name) const {
    for (Object* o : order_)
        if (o && !o->destroyPending_ && o->name == name && o->active()) return o;
    return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
    for (Object* o : order_)
        if (o && !o->destroyPending_ && o->tag == tag && o->active()) return o;
    return nullptr;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (Object* o : order_)
        if (o && !o->destroyPending_ && o->tag == tag && o->active()) out.push_back(o);
    return out;
}

// Unlike the finders, this includes inactive objects and those waiting for destruction.
std::vector<Object*> Engine::objects() const {
    std::vector<Object*> out;
    out.reserve(live_);
    for (Object* o : order_)
        if (o) out.push_back(o);
    return out;
}

// ---- components

void Engine::registerComponent(Component& c) {
    // The hooks and the type list depend on the component's real type, so this must be called once
    // its construction is complete: inside a base constructor typeid would still name the base.
    c.hooks_ = types::hooksOf(c);
    c.creationOrder_ = componentCounter_++;
    // The component remembers its position in each list, so that unregisterComponent() can blank
    // the entries without searching.
    c.index_ = components_.size();
    components_.push_back(&c);
    for (int l = 0; l < Component::kLists - 1; ++l)
        if (c.hooks_ & kListHooks[l]) joinList(c, l);
    auto& sameType = byType_[std::type_index(typeid(c))];  // map nodes stay put: the pointer holds
    c.typeList_ = &sameType;
    c.typeSlot_ = sameType.size();
    sameType.push_back(&c);
    pendingStart_.push_back(&c);
    mayStartMore();
}

void Engine::unregisterComponent(Component& c) {
    if (c.index_ < components_.size() && components_[c.index_] == &c) components_[c.index_] = nullptr;
    if (auto* list = c.typeList_; list && c.typeSlot_ < list->size() && (*list)[c.typeSlot_] == &c)
        (*list)[c.typeSlot_] = nullptr;
    c.typeList_ = nullptr;
    for (int l = 0; l < Component::kLists; ++l)
        if (c.listSlot_[l] != Component::kNotListed) leaveList(c, l);
    // Erasing is fine here because startPending() swaps in the new waiting list before it runs any
    // onStart, so no loop is walking this one.
    if (!c.started_) std::erase(pendingStart_, &c);
    removedComponents_ = true;
}

void Engine::routinesStarted(Component& c) { joinList(c, Component::kRoutineList); }

void Engine::forEachComponent(const std::function<void(Component&)>& fn) const {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]) fn(*c);
}

void Engine::startPending() {
    // A component starts once its object is created and active; the rest wait their turn.
    if (pendingStart_.empty() || pendingScannedAt_ == startableChanges_) return;
    // Noted before the hooks run: if an onStart creates or activates something, the counters
    // differ again and the next call scans anew. They begin at 1 and 0, so the first scan takes
    // place.
    pendingScannedAt_ = startableChanges_;
    std::vector<Component*> ready;
    std::vector<Component*> waiting;
    for (Component* c : pendingStart_) {
        if (c->created_ && c->object().active() && !c->object().destroyPending_)
            ready.push_back(c);
        else
            waiting.push_back(c);
    }
    pendingStart_ = std::move(waiting);
    // The whole batch is marked before the first onStart, so a component whose turn is still to
    // come already counts as started.
    for (Component* c : ready) c->started_ = true;
    for (size_t i = 0; i < ready.size(); ++i) {
        Component* c = ready[i];
        // A component destroyed by an earlier onStart of this batch is gone from the list.
        if (c->index_ >= components_.size() || components_[c->index_] != c) continue;
        safeCall(*c, "onStart", [&] { c->onStart(); });
    }
}

// ---- the frame

void Engine::frame(float dt) {
    beginFrame(dt);
    while (frameUnfinished()) continueFrame();
}

void Engine::beginFrame(float dt) {
    while (frameUnfinished()) continueFrame();  // a host that forgot the rest of the last one
    time_.unscaledDelta_ = dt;
    // Only the scaled delta feeds now() and the physics accumulator. At a scale of 0 no time is
    // added for physics, while onFrame still runs.
    time_.frameDelta_ = dt * time_.scale_;
    time_.now_ += time_.frameDelta_;
    time_.unscaledNow_ += dt;

    startPending();
    time_.accumulator_ += time_.frameDelta_;
    const double step = Time::kStep;
    int steps = 0;
    // The tolerance lets a step run when rounding leaves the sum a hair short. If a step were
    // 0.02, a frame of 0.05 on an empty accumulator would run two steps and carry 0.01 over.
    while (time_.accumulator_ + Time::kTolerance >= step && steps < Time::kMaxStepsPerFrame) {
        physicsStep();
        time_.accumulator_ -= step;
        ++steps;
    }
    // Past the cap the backlog is dropped: a stall must not be followed by a burst of steps.
    if (time_.accumulator_ >= step) time_.accumulator_ = std::fmod(time_.accumulator_, step);
    // A step let through by the tolerance can leave the accumulator slightly below zero.
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;

    // Components created during the physics steps get their onStart before their first onFrame.
    startPending();
    callHook(kFrameList, "onFrame", &Component::onFrame);
    runRoutines();
    callHook(kLateList, "onLateFrame", &Component::onLateFrame);
    for (auto& m : modules_) m->frame();
    endOfFrame();
}

// The first call removes the old scene and returns; the second builds the new one and finishes the
// frame. An exception in either is logged and the frame is still finished, with whatever objects
// exist by then.
void Engine::continueFrame() {
    if (!frameUnfinished()) return;
    try {
        if (unfinished_ == Unfinished::RemoveScene) {
            unfinished_ = Unfinished::BuildScene;
            removeScene();
            return;
        }
        const std::string path = loadingScene_;
        buildNewScene(path);
    } catch (const std::exception& e) {
        log::error(std::string("scene load failed: ") + e.what());
    }
    finishFrame();
}

void Engine::physicsStep() {
    // Repeated for each step, so that a component created in one step has started before the next.
    // The modules step after the hooks and so work with what the hooks have just set.
    startPending();
    callHook(kStepList, "onPhysicsStep", &Component::onPhysicsStep);
    for (auto& m : modules_) m->physicsStep(static_cast<float>(Time::kStep));
}

void Engine::runRoutines() {
    auto& l = lists_[Component::kRoutineList];
    size_t n = l.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = l[i];
        if (!c) continue;
        // An owner whose routines have all ended leaves the list until it starts another.
        if (c->routines_.empty()) {
            // Leaving only blanks the entry, so n and i stay valid. This loop tests whether the
            // object is active but, unlike callHook(), not whether the component is enabled.
            leaveList(*c, Component::kRoutineList);
            continue;
        }
        // Routines of an inactive object's components wait until it is active again.
        if (c->object().active()) resumeRoutines(*c);
    }
}

void Engine::preCull() { callHook(kPreCullList, "onPreCull", &Component::onPreCull); }

void Engine::appEvent(AppEvent event) {
    // Walks the full component list, as this event has no hook list of its own.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabled && c->object().active()) safeCall(*c, "onAppEvent", [&] { c->onAppEvent(event); });
    }
}

// A value outside the enum matches no case and gives "unknown".
const char* appEventName(AppEvent e) {
    switch (e) {
        case AppEvent::FocusLost: return "focus-lost";
        case AppEvent::FocusGained: return "focus-gained";
        case AppEvent::Background: return "background";
        case AppEvent::Foreground: return "foreground";
        case AppEvent::ControllerLost: return "controller-lost";
        case AppEvent::PauseRequested: return "pause";
        case AppEvent::Quitting: return "quitting";
    }
    return "unknown";
}

void Engine::endOfFrame() {
    double now = time_.now();
    // Removal copies the last entry into the gap, so i stays put to examine that entry next.
    // Objects due now are queued and destroyed by the loop below in this same frame.
    for (size_t i = 0; i < timedDestroy_.size();) {
        if (timedDestroy_[i].at <= now + Time::kTolerance) {
            destroy(timedDestroy_[i].object.get());
            timedDestroy_[i] = timedDestroy_.back();
            timedDestroy_.pop_back();
        } else {
            ++i;
        }
    }
    // Destroying may queue more (a parent's children are already marked); loop until quiet.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectRef> batch;
        // Swapped out first because a destructor may call destroy(), which would grow the vector
        // being walked.
        batch.swap(pendingDestroy_);
        for (ObjectRef& r : batch)
            if (Object* o = r.get()) destroyNow(o);
    }
    if (!pendingScene_.empty()) {
        // The load and the rest of the frame's end follow in continueFrame.
        loadingScene_ = std::move(pendingScene_);
        // A moved-from string has no guaranteed content, and the test above relies on it being
        // empty.
        pendingScene_.clear();
        unfinished_ = Unfinished::RemoveScene;
        return;
    }
    finishFrame();
}

void Engine::finishFrame() {
    unfinished_ = Unfinished::No;
    loadingScene_.clear();
    // Compaction comes first so that the modules meet lists without gaps. The frame number
    // advances last, so their endOfFrame() still reads the number of the frame that is ending.
    compact();
    for (auto& m : modules_) m->endOfFrame();
    ++time_.frame_;
}

// Must not run while a hook pass is under way, since entries shift. After [A, null, C] becomes [A,
// C], C's stored position has to change from 2 to 1, or unregisterComponent() would miss it.
void Engine::compact() {
    if (removedComponents_) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->index_ = i;
        for (int l = 0; l < Component::kLists; ++l) {
            auto& list = lists_[static_cast<size_t>(l)];
            std::erase(list, nullptr);
            for (size_t i = 0; i < list.size(); ++i) list[i]->listSlot_[l] = i;
        }
        for (auto& [type, list] : byType_) {
            std::erase(list, nullptr);
            for (size_t i = 0; i < list.size(); ++i) list[i]->typeSlot_ = i;
        }
        removedComponents_ = false;
    }
    if (removedObjects_) {
        std::erase(order_, nullptr);
        removedObjects_ = false;
    }
}

// ---- scenes

std::string Engine::resolveScenePath(const std::string& nameOrPath) const {
    // "menu" becomes scenes/menu.json under the assets folder, while "levels/a.json" is used
    // unchanged. A bare ".json" is too short to count as a path and is treated as a name.
    if (nameOrPath.size() > 5 && nameOrPath.ends_with(".json")) return nameOrPath;
    return (config_.assetsDir / "scenes" / (nameOrPath + ".json")).string();
}

// Only one request is held, so the last call in a frame wins. A call made while a scene is being
// built waits for the end of the next frame.
void Engine::loadScene(std::string nameOrPath) { pendingScene_ = resolveScenePath(nameOrPath); }

// Errors reach the caller here, whereas continueFrame() logs them. A load queued by loadScene()
// stays queued.
void Engine::loadSceneNow(const std::string& nameOrPath) { applySceneLoad(resolveScenePath(nameOrPath)); }

void Engine::applySceneLoad(const std::string& path) {
    removeScene();
    buildNewScene(path);
}

void Engine::removeScene() {
    for (ObjectRef& root : roots(true))
        if (Object* o = root.get()) destroyNow(o);
    pendingDestroy_.clear();
    // Timers of objects just removed are dropped; those of kept objects run on.
    std::erase_if(timedDestroy_, [](const TimedDestroy& t) { return !t.object; });
    compact();
}

void Engine::buildNewScene(const std::string& path) {
    for (auto& m : modules_) m->sceneLoading(path);
    if (sceneLoadListener_) sceneLoadListener_(path);
    // Set before the build, so an onCreate already reads the new path, while sceneName() keeps the
    // old name until the build returns, or for good if it throws.
    scenePath_ = path;
    sceneName_ = builder().buildScene(*this, path);
}

}  // namespace vs
