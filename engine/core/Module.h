#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vs {

class Engine;
class Object;

// A subsystem that plugs into the engine (physics, audio, input, content, services). The engine
// owns its modules, calls them in the order they were added, and destroys them after the objects.
class Module {
public:
    virtual ~Module() = default;

    /// Called once when the module is added; it may register PATH values here.
    virtual void start(Engine& /*engine*/) {}
    /// Called after the components' onPhysicsStep, once per fixed step of `dt` seconds.
    virtual void physicsStep(float /*dt*/) {}
    /// Called every frame after the late frame updates, before destruction.
    virtual void frame() {}
    /// Called at the very end of every frame, after destruction and scene loads.
    virtual void endOfFrame() {}
    /// Called at every scene load once the old objects are gone, before the scene's sections
    /// are read and its objects built, with the scene file's path.
    virtual void sceneLoading(const std::string& /*path*/) {}
    /// The top-level key of the scene file this module reads ("physics"), or empty for none.
    virtual std::string_view sceneSection() const { return {}; }
    /// Called at every scene load before its objects are built, with the module's section
    /// (null when the scene has none). Throws std::runtime_error naming the bad key.
    virtual void readSceneSection(const nlohmann::json& /*section*/) {}
    /// Code moved a watched object or one of its parents (see Engine::watchObjects).
    virtual void objectMoved(Object& /*object*/) {}
    /// A watched object, or one of its parents, was switched on or off.
    virtual void objectActiveChanged(Object& /*object*/) {}
};

}  // namespace vs
