#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace vs {

class Component;
class Engine;
class Object;

// Position, rotation and scale relative to the parent; world = parent ∘ local.
// Rotation is Euler degrees: z turns in the picture plane; x or y at ±180 mirror the object
// (y mirrors horizontally, as an enemy turning round).
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Vec3 localEuler() const { return localEuler_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalEuler(Vec3 degrees);
    void setLocalScale(Vec3 s);

    Vec3 position() const;         // world position; z is parent z + local z
    void setPosition(Vec3 world);  // keeps the parent, changes the local position
    Affine2 localMatrix() const;
    Affine2 worldMatrix() const;
    // Sets the world position in the plane and the world angle of the x axis (degrees), keeping
    // z, scale and any mirror on the way: how a simulated body's pose comes back.
    void setWorldPose(Vec2 world, float angleDeg);

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    void setParent(Object* parent, bool keepWorldPosition = true);

private:
    friend class Engine;
    void moved();
    Object& owner_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    struct Turns {
        Vec3 euler{};  // the angles these were worked out for
        float mx = 1, my = 1, c = 1, s = 0;
    };
    mutable Turns turns_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
};

class Object {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag;
    int layer = 0;
    Transform transform{*this};

    Engine& engine() const { return engine_; }
    ObjectRef ref() { return ObjectRef(this); }

    // Active in itself; an object also counts as inactive while any parent is inactive.
    bool activeSelf() const { return active_; }
    bool active() const;
    void setActive(bool active);

    // Survives scene loads, as music that must not stop at a restart.
    void keepOnLoad();
    bool keptOnLoad() const { return keepOnLoad_; }
    bool destroyPending() const { return destroyPending_; }

    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Components in the subtree of this object, this one first, depth first.
    template <class T>
    std::vector<T*> getInChildren() const {
        std::vector<T*> out;
        collect<T>(*this, out);
        return out;
    }
    template <class T>
    T& add() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A module that keeps state for this object (a body) asks for moved and active notices.
    bool watched() const { return watched_; }
    void setWatched(bool w) { watched_ = w; }
    uint64_t creationIndex = 0;  // creation order, for stable listings

private:
    friend class Engine;
    template <class T>
    static void collect(const Object& o, std::vector<T*>& out) {
        for (auto& c : o.components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Object* child : o.transform.children()) collect<T>(*child, out);
    }
    Engine& engine_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool keepOnLoad_ = false;
    bool destroyPending_ = false;
    bool watched_ = false;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    friend class ObjectRef;
};

}  // namespace vs
