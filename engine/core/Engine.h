#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Module.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace vs {

class Settings;
class Template;

// How scene files and templates become objects; the scene-data module provides it.
class SceneBuilder {
public:
    virtual ~SceneBuilder() = default;
    // Builds the scene's objects (after the engine has cleared it), runs every onCreate and
    // returns the scene's name. Throws naming the file and key of the first fault.
    virtual std::string buildScene(Engine& engine, const std::string& path) = 0;
    // The object tree of a template, no hook run yet.
    virtual Object* instantiate(Engine& engine, const Template& t) = 0;
    virtual const Template& templ(std::string_view name) = 0;
};

// A value of an object that a PATH can name beside its components' fields ("velocity").
struct ObjectValue {
    std::function<bool(const Object&)> has;  // the object carries it (else the PATH is unknown)
    std::string needs;                       // what it must carry, for the message ("RigidBody")
    std::function<nlohmann::json(Object&)> read;
    std::function<void(Object&, const nlohmann::json&)> write;  // throws std::runtime_error on a bad value
};

namespace detail {
size_t nextModuleId();
template <class M>
size_t moduleId() {
    static const size_t id = nextModuleId();
    return id;
}
}  // namespace detail

struct EngineConfig {
    std::filesystem::path assetsDir;  // holds scenes/ templates/ sprites/ patterns/ audio/
    std::filesystem::path dataDir;    // where settings.json lives; empty keeps settings in memory
    uint64_t seed = 1;
    bool headless = true;         // no window and no sound device
    Vec2 screenSize{1080, 1920};  // pixels of the screen the game fills (the UI letterboxes into it)
    // A replay plays: it came from anyone, so nothing it does opens an address, starts a program
    // or fills the clipboard (each is only logged).
    bool replaying = false;
};

// The engine's core: the live objects, the clock, stored settings, layer names, and the modules
// (physics, audio, input, content...) it runs. Loading a scene replaces its objects.
class Engine {
public:
    explicit Engine(const EngineConfig& config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    Random& random() { return random_; }
    // The level's own random source: what builds the level draws from it alone, so that a seed
    // builds the same level whatever the player's shots, kills and shakes drew from random().
    Random& levelRandom() { return levelShared_ ? random_ : levelRandom_; }
    // Recordings from before the level had a source of its own drew it from random(): played
    // back, they share it again.
    void shareLevelRandom(bool shared) { levelShared_ = shared; }
    bool levelRandomShared() const { return levelShared_; }
    Settings& settings() { return *settings_; }
    Layers& layers() { return layers_; }
    const EngineConfig& config() const { return config_; }

    // ---- modules
    // Adds a module (found again by its type M); its start() runs at once.
    template <class M>
    M& add(std::unique_ptr<M> m) {
        M& ref = *m;
        size_t id = detail::moduleId<M>();
        if (byModuleId_.size() <= id) byModuleId_.resize(id + 1, nullptr);
        byModuleId_[id] = &ref;
        addModule(std::move(m));
        return ref;
    }
    template <class M>
    M* findModule() const {
        size_t id = detail::moduleId<M>();
        return id < byModuleId_.size() ? static_cast<M*>(byModuleId_[id]) : nullptr;
    }
    // Throws std::logic_error when the engine was built without it.
    template <class M>
    M& module() const {
        if (M* m = findModule<M>()) return *m;
        throw std::logic_error(std::string("the engine has no module ") + typeid(M).name());
    }
    const std::vector<std::unique_ptr<Module>>& modules() const { return modules_; }
    void setSceneBuilder(SceneBuilder* builder) { builder_ = builder; }
    // The module that reads scene section `key`, or none.
    Module* sectionReader(std::string_view key) const;
    // Values beside components' fields that PATHs name: OBJECT.velocity.
    void addObjectValue(std::string name, ObjectValue value) { objectValues_[std::move(name)] = std::move(value); }
    const ObjectValue* objectValue(std::string_view name) const;
    // A module asks for moved and active notices of the objects it marks watched.
    void watchObjects(Module& m) { watchers_.push_back(&m); }
    void objectMoved(Object& o);
    void objectActiveChanged(Object& o);
    // The screen (window or pretended headless size) in pixels; the letterbox reads it.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }

    // ---- objects
    // A bare object with no components; its hooks start with the next frame.
    Object& create(std::string name, Object* parent = nullptr);
    // A copy of a template at a world position with no rotation, optionally under a parent
    // (the position stays the world position). onCreate runs before this returns.
    Object* spawn(const Template& t, Vec3 position, Object* parent = nullptr);
    Object* spawn(std::string_view templateName, Vec3 position, Object* parent = nullptr);
    // Takes effect at the end of the frame; children go with their parent.
    void destroy(Object* object);
    // After this much scaled time.
    void destroy(Object* object, float seconds);

    Object* find(std::string_view name) const;        // first active object with this name
    Object* findWithTag(std::string_view tag) const;  // first active object with this tag
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // A final type is looked up in its own list; any other by a scan of every component.
    template <class T>
    T* findComponent() const {
        for (Component* c : candidates<T>())
            if (c && c->object().active())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> out;
        for (Component* c : candidates<T>())
            if (c && c->object().active())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Components of this type on active objects, surviving ones included.
    template <class T>
    int count() const {
        return static_cast<int>(findComponents<T>().size());
    }
    size_t objectCount() const { return live_; }
    std::vector<Object*> objects() const;  // every live object, in creation order

    // ---- scenes
    // Replaces every object not kept on load with a fresh copy from the scene, at the end of
    // this frame. A name is looked up in assets/scenes/; a path ending in .json is used as is.
    void loadScene(std::string nameOrPath);
    // The same, at once; throws LoadError naming the file and key of the first fault.
    void loadSceneNow(const std::string& nameOrPath);
    const std::string& sceneName() const { return sceneName_; }
    const std::string& scenePath() const { return scenePath_; }
    // Called at every scene load once the old objects are gone and before the new ones exist
    // (after every module's sceneLoading): the clock and the random sources then hold exactly
    // what the new scene starts from.
    void setSceneLoadListener(std::function<void(const std::string& path)> fn) { sceneLoadListener_ = std::move(fn); }

    // ---- the frame: physics steps, frame updates, routines, late updates, then destruction
    // and scene loads. dt is the real duration of the frame in seconds.
    void frame(float dt);
    // The same frame in parts, for a host that must hand the screen back between them (a page on
    // a slow phone): beginFrame runs it up to a scene load it asked for; while frameUnfinished(),
    // each continueFrame does one more part (the old scene's removal, then the new one's build,
    // which ends the frame). Nothing of the game may run in between; whole or in parts, the game
    // does the very same.
    void beginFrame(float dt);
    bool frameUnfinished() const { return unfinished_ != Unfinished::No; }
    void continueFrame();
    // Calls onPreCull on every enabled component of active objects (cameras prepare the picture).
    void preCull();
    // Tells every enabled component of active objects, at once, what happened to the app.
    void appEvent(AppEvent event);
    // The game asks to close (the back key on the start menu); the window loop ends after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Called by the component and object machinery; not for game code.
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    void routinesStarted(Component& c);  // c now owns a routine: the routine phase visits it
    // An object was switched on, moved under another or created: a waiting component may start.
    void mayStartMore() { ++startableChanges_; }
    Object* resolve(uint32_t index, uint32_t generation) const;
    void created(Object& root);  // runs onCreate for a fresh subtree
    void forEachComponent(const std::function<void(Component&)>& fn) const;
    // Removes at once an object that never ran a hook (a trial or failed copy).
    void discard(Object* object) {
        if (object) destroyNow(object);
    }

    // Runs onStart for components created since; the frame does it first thing too. Scripts call
    // it before they act at the start of a frame, so that a component has started when it is used.
    void startPending();

private:
    template <class T>
    const std::vector<Component*>& candidates() const {
        if constexpr (std::is_final_v<T>) {
            auto it = byType_.find(std::type_index(typeid(T)));
            static const std::vector<Component*> kNone;
            return it == byType_.end() ? kNone : it->second;
        } else {
            return components_;
        }
    }
    void addModule(std::unique_ptr<Module> m);
    SceneBuilder& builder() const;
    void physicsStep();
    void runRoutines();
    void callHook(int list, const char* hook, void (Component::*fn)());
    void joinList(Component& c, int list);
    void leaveList(Component& c, int list);
    void endOfFrame();
    void finishFrame();
    void removeScene();
    void buildNewScene(const std::string& path);
    void destroyNow(Object* o);
    void compact();
    std::vector<ObjectRef> roots(bool skipKept) const;
    std::string resolveScenePath(const std::string& nameOrPath) const;
    void applySceneLoad(const std::string& path);
    template <class F>
    void safeCall(Component& c, const char* hook, F&& fn);

    EngineConfig config_;
    Time time_;
    Random random_;
    Random levelRandom_;
    bool levelShared_ = false;
    std::unique_ptr<Settings> settings_;
    Layers layers_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Module*> byModuleId_;
    std::vector<Module*> watchers_;
    SceneBuilder* builder_ = nullptr;
    std::map<std::string, ObjectValue, std::less<>> objectValues_;

    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t live_ = 0;
    uint64_t creationCounter_ = 0;
    uint64_t componentCounter_ = 0;
    std::vector<Component*> components_;  // creation order; nullptr where one was removed
    // Per hook (step, frame, late frame, pre-cull) and for routine owners: the components that
    // take part, in creation order, so a frame visits only those; nullptr where one left.
    std::array<std::vector<Component*>, Component::kLists> lists_;
    // By exact type, for final types' lookups; nullptr where one left.
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    std::vector<Component*> pendingStart_;
    // Components on hidden objects wait in pendingStart_ for good: it is looked through again
    // only after something that could let one start (mayStartMore).
    uint64_t startableChanges_ = 1;
    uint64_t pendingScannedAt_ = 0;
    std::vector<ObjectRef> pendingDestroy_;
    struct TimedDestroy {
        ObjectRef object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroy_;
    Vec2 screenSize_{1080, 1920};
    std::string pendingScene_;
    enum class Unfinished { No, RemoveScene, BuildScene } unfinished_ = Unfinished::No;
    std::string loadingScene_;  // while the frame is unfinished
    std::string sceneName_;
    std::string scenePath_;
    std::function<void(const std::string&)> sceneLoadListener_;
    std::vector<Object*> order_;  // live objects in creation order; stale entries until compact()
    bool removedComponents_ = false;
    bool removedObjects_ = false;
    bool quitRequested_ = false;
    friend class Object;
};

}  // namespace vs
