#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace vs {

class Assets;
class Audio;
class HttpClient;
class Input;
class Physics;
class Settings;
class SpriteLibrary;
class Template;

struct EngineConfig {
    std::filesystem::path assetsDir;  // holds scenes/ templates/ sprites/ patterns/ audio/
    std::filesystem::path dataDir;    // where settings.json lives; empty keeps settings in memory
    uint64_t seed = 1;
    bool headless = true;             // no window and no sound device
    Vec2 screenSize{1080, 1920};      // pixels of the screen the game fills (the UI letterboxes into it)
};

// The engine: the live objects, the clock, and the services components reach through
// engine(). One Engine lives for the whole program; loading a scene replaces its objects.
class Engine {
public:
    explicit Engine(const EngineConfig& config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    Random& random() { return random_; }
    Physics& physics() { return *physics_; }
    Input& input() { return *input_; }
    Settings& settings() { return *settings_; }
    Assets& assets() { return *assets_; }
    SpriteLibrary& sprites() { return *sprites_; }
    Audio& audio() { return *audio_; }
    // Requests to outside services: polled once per frame, finished (up to their limits) when
    // the engine ends, so that what was sent just before quitting still arrives.
    HttpClient& http() { return *http_; }
    // Keeps a service object alive for as long as the engine (a platform set up once per run).
    void keep(std::shared_ptr<void> service) { kept_.push_back(std::move(service)); }
    const EngineConfig& config() const { return config_; }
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

    Object* find(std::string_view name) const;          // first active object with this name
    Object* findWithTag(std::string_view tag) const;    // first active object with this tag
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const {
        for (Component* c : components_)
            if (c && c->object().active())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && c->object().active())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Components of this type on active objects, surviving ones included.
    template <class T>
    int count() const { return static_cast<int>(findComponents<T>().size()); }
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

    // ---- the frame: physics steps, frame updates, routines, late updates, then destruction
    // and scene loads. dt is the real duration of the frame in seconds.
    void frame(float dt);
    // Calls onPreCull on every enabled component of active objects (cameras prepare the picture).
    void preCull();

    // Called by the component and object machinery; not for game code.
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    Object* resolve(uint32_t index, uint32_t generation) const;
    void created(Object& root);  // runs onCreate for a fresh subtree
    void forEachComponent(const std::function<void(Component&)>& fn) const;
    // Removes at once an object that never ran a hook (a trial or failed copy).
    void discard(Object* object) { if (object) destroyNow(object); }

    // Runs onStart for components created since; the frame does it first thing too. Scripts call
    // it before they act at the start of a frame, so that a component has started when it is used.
    void startPending();

private:
    void physicsStep();
    void runRoutines();
    void callHook(uint32_t bit, const char* hook, void (Component::*fn)());
    void endOfFrame();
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
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<HttpClient> http_;
    std::vector<std::shared_ptr<void>> kept_;

    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t live_ = 0;
    uint64_t creationCounter_ = 0;
    std::vector<Component*> components_;   // creation order; nullptr where one was removed
    std::vector<Component*> pendingStart_;
    std::vector<ObjectRef> pendingDestroy_;
    struct TimedDestroy {
        ObjectRef object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroy_;
    Vec2 screenSize_{1080, 1920};
    std::string pendingScene_;
    std::string sceneName_;
    std::string scenePath_;
    std::vector<Object*> order_;  // live objects in creation order; stale entries until compact()
    bool removedComponents_ = false;
    bool removedObjects_ = false;
    friend class Object;
};

}  // namespace vs
