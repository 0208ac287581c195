#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vs {

class Engine;
class Object;

// Thrown when code follows a reference whose object has been destroyed (or was never set).
// The engine catches it around every hook, logs it, and the game goes on.
struct MissingReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reference to an object that reads as missing once the object is destroyed: the slot's
// generation moves on when an object dies, so a stale reference is detected, never followed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* object);  // NOLINT: a pointer converts to a reference freely
    Object* get() const;
    Object* operator->() const {
        if (Object* o = get()) return o;
        throw MissingReference("a reference to a missing object was followed");
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool empty() const { return engine_ == nullptr; }
    void reset() { engine_ = nullptr; }

private:
    Engine* engine_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A reference to a component. Components live and die with their object, so the object's
// liveness decides whether the component may be followed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* component);  // NOLINT
    T* get() const { return owner_.get() ? component_ : nullptr; }
    T* operator->() const {
        if (T* t = get()) return t;
        throw MissingReference("a reference to a missing component was followed");
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return owner_.empty(); }
    void reset() {
        owner_.reset();
        component_ = nullptr;
    }
    const ObjectRef& owner() const { return owner_; }

private:
    ObjectRef owner_;
    T* component_ = nullptr;
};

}  // namespace vs
