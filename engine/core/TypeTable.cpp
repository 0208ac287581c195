/*
 * Maps each component's run-time type to its registered name and hook bits, with defaults for
 * unregistered types; adding a type again replaces its entry.
 */
#include "engine/core/TypeTable.h"

#include <typeinfo>
#include <unordered_map>

namespace vs::types {

namespace {
struct Entry {
    std::string name;
    uint32_t hooks = kHookAll;
};
std::unordered_map<std::type_index, Entry>& table() {
    // Built on first use, so add works even during static initialisation.
    static std::unordered_map<std::type_index, Entry> t;
    return t;
}
}  // namespace

void add(std::type_index type, std::string name, uint32_t hooks) { table()[type] = {std::move(name), hooks}; }

std::string nameOf(const Component& c) {
    auto it = table().find(typeid(c));
    return it == table().end() ? typeid(c).name() : it->second.name;
}

uint32_t hooksOf(const Component& c) {
    auto it = table().find(typeid(c));
    return it == table().end() ? kHookAll : it->second.hooks;
}

}  // namespace vs::types
