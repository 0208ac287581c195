#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/Assets.h"
#include "engine/data/Loader.h"
#include "engine/data/Schema.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/Physics.h"
#include "engine/render/Sprite.h"

namespace vs {

namespace {
std::string typeName(const Component& c) {
    const TypeInfo* t = Registry::global().of(typeid(c));
    return t ? t->name : typeid(c).name();
}
}  // namespace

Engine::Engine(const EngineConfig& config) : config_(config), random_(config.seed), screenSize_(config.screenSize) {
    assets_ = std::make_unique<Assets>(config.assetsDir);
    sprites_ = std::make_unique<SpriteLibrary>(config.assetsDir);
    physics_ = std::make_unique<Physics>(*this);
    input_ = std::make_unique<Input>();
    settings_ = std::make_unique<Settings>(config.dataDir);
    audio_ = std::make_unique<Audio>(config.headless);
    http_ = std::make_unique<HttpClient>();
}

Engine::~Engine() {
    // While every object is still whole: the answers may reach components that are waiting.
    http_->finishAll();
    // Children before parents, so that every object is whole while its components go.
    for (ObjectRef& root : roots(false))
        if (Object* o = root.get()) destroyNow(o);
}

std::vector<ObjectRef> Engine::roots(bool skipKept) const {
    // References, not pointers: destroying one root must not leave the next one dangling.
    std::vector<ObjectRef> out;
    for (Object* o : order_)
        if (o && !o->transform.parent() && !(skipKept && o->keepOnLoad_)) out.emplace_back(o);
    return out;
}

template <class F>
void Engine::safeCall(Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(typeName(c) + " on '" + c.object().name + "': " + hook + ": " + e.what());
    } catch (...) {
        log::error(typeName(c) + " on '" + c.object().name + "': " + hook + " failed");
    }
}

// Calls one per-frame hook on every started, enabled component of an active object whose type
// overrides it. Components added meanwhile wait for the next pass.
void Engine::callHook(uint32_t bit, const char* hook, void (Component::*fn)()) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && (c->hooks_ & bit) && c->started_ && c->enabled && c->object().active())
            safeCall(*c, hook, [&] { (c->*fn)(); });
    }
}

// ---- objects

Object& Engine::create(std::string name, Object* parent) {
    uint32_t index;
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
    o.creationIndex = creationCounter_++;
    order_.push_back(&o);
    ++live_;
    if (parent) o.transform.setParent(parent, false);
    return o;
}

Object* Engine::resolve(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.object.get() : nullptr;
}

Object* Engine::spawn(const Template& t, Vec3 position, Object* parent) {
    Object* root = instantiate(*this, t);
    if (parent) root->transform.setParent(parent, false);
    root->transform.setLocalEuler({0, 0, 0});
    root->transform.setPosition(position);
    created(*root);
    return root;
}

Object* Engine::spawn(std::string_view templateName, Vec3 position, Object* parent) {
    return spawn(assets_->templ(templateName), position, parent);
}

void Engine::created(Object& root) {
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
    ObjectRef alive(&root);
    for (Component* c : fresh) {
        if (!alive) break;
        safeCall(*c, "onCreate", [&] { c->onCreate(); });
    }
}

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
    timedDestroy_.push_back({ObjectRef(object), time_.now() + static_cast<double>(seconds)});
}

void Engine::destroyNow(Object* o) {
    // Children first, then the object leaves its parent, then its slot moves on a generation so
    // that every reference to it reads as missing from here on.
    while (!o->transform.children().empty()) destroyNow(o->transform.children().back());
    if (o->transform.parent()) {
        auto& siblings = o->transform.parent()->transform.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        o->transform.parent_ = nullptr;
    }
    // order_ is sorted by creation, so the entry is found by halving.
    auto it = std::lower_bound(order_.begin(), order_.end(), o->creationIndex, [](Object* a, uint64_t idx) {
        return a == nullptr ? false : a->creationIndex < idx;
    });
    for (; it != order_.end(); ++it)
        if (*it == o) {
            *it = nullptr;
            break;
        }
    Slot& slot = slots_[o->slot_];
    ++slot.generation;
    uint32_t index = o->slot_;
    std::unique_ptr<Object> dying = std::move(slot.object);
    dying.reset();
    freeSlots_.push_back(index);
    --live_;
    removedObjects_ = true;
}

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

std::vector<Object*> Engine::objects() const {
    std::vector<Object*> out;
    out.reserve(live_);
    for (Object* o : order_)
        if (o) out.push_back(o);
    return out;
}

// ---- components

void Engine::registerComponent(Component& c) {
    const TypeInfo* info = Registry::global().of(typeid(c));
    c.hooks_ = info ? info->hooks : kHookAll;
    c.index_ = components_.size();
    components_.push_back(&c);
    pendingStart_.push_back(&c);
}

void Engine::unregisterComponent(Component& c) {
    if (c.index_ < components_.size() && components_[c.index_] == &c) components_[c.index_] = nullptr;
    if (!c.started_) std::erase(pendingStart_, &c);
    removedComponents_ = true;
}

void Engine::forEachComponent(const std::function<void(Component&)>& fn) const {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]) fn(*c);
}

void Engine::startPending() {
    // A component starts once its object is created and active; the rest wait their turn.
    if (pendingStart_.empty()) return;
    std::vector<Component*> ready;
    std::vector<Component*> waiting;
    for (Component* c : pendingStart_) {
        if (c->created_ && c->object().active() && !c->object().destroyPending_)
            ready.push_back(c);
        else
            waiting.push_back(c);
    }
    pendingStart_ = std::move(waiting);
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
    time_.unscaledDelta_ = dt;
    time_.frameDelta_ = dt * time_.scale_;
    time_.now_ += time_.frameDelta_;
    time_.unscaledNow_ += dt;

    startPending();
    time_.accumulator_ += time_.frameDelta_;
    const double step = Time::kStep;
    int steps = 0;
    while (time_.accumulator_ + Time::kTolerance >= step && steps < Time::kMaxStepsPerFrame) {
        physicsStep();
        time_.accumulator_ -= step;
        ++steps;
    }
    // Past the cap the backlog is dropped: a stall must not be followed by a burst of steps.
    if (time_.accumulator_ >= step) time_.accumulator_ = std::fmod(time_.accumulator_, step);
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;

    startPending();
    http_->poll();  // answers arrive before the frame updates that may read them
    callHook(kHookFrame, "onFrame", &Component::onFrame);
    runRoutines();
    callHook(kHookLateFrame, "onLateFrame", &Component::onLateFrame);
    endOfFrame();
    ++time_.frame_;
}

void Engine::physicsStep() {
    startPending();
    callHook(kHookStep, "onPhysicsStep", &Component::onPhysicsStep);
    physics_->step(Time::kStep);
    physics_->deliverTriggers();
}

void Engine::runRoutines() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Routines run on inactive objects' components too only while they are active.
        if (c && !c->routines_.empty() && c->object().active()) resumeRoutines(*c);
    }
}

void Engine::preCull() {
    callHook(kHookPreCull, "onPreCull", &Component::onPreCull);
}

void Engine::endOfFrame() {
    double now = time_.now();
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
        batch.swap(pendingDestroy_);
        for (ObjectRef& r : batch)
            if (Object* o = r.get()) destroyNow(o);
    }
    if (!pendingScene_.empty()) {
        std::string path = std::move(pendingScene_);
        pendingScene_.clear();
        try {
            applySceneLoad(path);
        } catch (const std::exception& e) {
            log::error(std::string("scene load failed: ") + e.what());
        }
    }
    compact();
}

void Engine::compact() {
    if (removedComponents_) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->index_ = i;
        removedComponents_ = false;
    }
    if (removedObjects_) {
        std::erase(order_, nullptr);
        removedObjects_ = false;
    }
}

// ---- scenes

std::string Engine::resolveScenePath(const std::string& nameOrPath) const {
    if (nameOrPath.size() > 5 && nameOrPath.ends_with(".json")) return nameOrPath;
    return (config_.assetsDir / "scenes" / (nameOrPath + ".json")).string();
}

void Engine::loadScene(std::string nameOrPath) { pendingScene_ = resolveScenePath(nameOrPath); }

void Engine::loadSceneNow(const std::string& nameOrPath) { applySceneLoad(resolveScenePath(nameOrPath)); }

void Engine::applySceneLoad(const std::string& path) {
    for (ObjectRef& root : roots(true))
        if (Object* o = root.get()) destroyNow(o);
    pendingDestroy_.clear();
    std::erase_if(timedDestroy_, [](const TimedDestroy& t) { return !t.object; });
    compact();
    scenePath_ = path;
    sceneName_ = loadSceneFile(*this, path);
}

}  // namespace vs
