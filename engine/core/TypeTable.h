#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/core/Component.h"

namespace vs {

// Which per-frame hooks a component type overrides, so the engine visits only those.
enum HookBits : uint32_t { kHookStep = 1, kHookFrame = 2, kHookLateFrame = 4, kHookPreCull = 8, kHookAll = 15 };

template <class C>
constexpr uint32_t overriddenHooks() {
    // &C::onFrame has the type of the class that declares it: Component's own means no override.
    uint32_t bits = 0;
    if (!std::is_same_v<decltype(&C::onPhysicsStep), void (Component::*)()>) bits |= kHookStep;
    if (!std::is_same_v<decltype(&C::onFrame), void (Component::*)()>) bits |= kHookFrame;
    if (!std::is_same_v<decltype(&C::onLateFrame), void (Component::*)()>) bits |= kHookLateFrame;
    if (!std::is_same_v<decltype(&C::onPreCull), void (Component::*)()>) bits |= kHookPreCull;
    return bits;
}

// The core's own table of component types: the name scenes use and the hooks each overrides.
// The scene-data registry fills it; the core reads it for log lines and hook lists.
namespace types {
void add(std::type_index type, std::string name, uint32_t hooks);
template <class C>
void add(std::string name) {
    add(typeid(C), std::move(name), overriddenHooks<C>());
}
// The registered name, or the compiler's name for a type never registered.
std::string nameOf(const Component& c);
// kHookAll for a type never registered: its hooks are all called.
uint32_t hooksOf(const Component& c);
}  // namespace types

}  // namespace vs
