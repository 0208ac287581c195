#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldIO.h"

namespace vs {

// Something that can happen to a button or a character ("clicked", "landed"), with the
// operations bound to it in the scene and listeners added by code.
// In a scene: "onClick": "@World:World.GameStart", or a list of
// { "call": "@World:World.Pause", "args": [false] }.
class Event {
public:
    struct Binding {
        Ref<Component> target;
        std::string op;
        std::vector<json> args;
    };

    void invoke();
    void add(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // Removes every listener and every binding.
    void clear() {
        listeners_.clear();
        bindings_.clear();
    }
    size_t size() const { return listeners_.size() + bindings_.size(); }
    std::vector<Binding>& bindings() { return bindings_; }
    const std::vector<Binding>& bindings() const { return bindings_; }

private:
    std::vector<Binding> bindings_;
    std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldIO<Event> {
    static void read(const json& j, Event& out, LoadContext& ctx);
    static json write(const Event& e);
};

}  // namespace vs
