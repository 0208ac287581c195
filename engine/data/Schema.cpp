/*
 * Holds the registry of component types and the lookups by name and by C++ type that loading and
 * PATHs rely on. Both maps point into descriptions owned by types_, and nothing here removes one,
 * so a pointer handed out stays good as more types are added.
 */
#include "engine/data/Schema.h"

namespace vs {

const FieldDesc<Component>* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc<Component>* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::global() {
    static Registry registry;
    return registry;
}

void Registry::insert(TypeInfo info) {
    // The first description under a name is kept and a later one is dropped.
    if (byName_.count(info.name)) return;  // registering twice is harmless
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    byName_[owned->name] = owned.get();
    byType_[owned->type] = owned.get();
    types_.push_back(std::move(owned));
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::of(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& Registry::of(const Component& c) const {
    // typeid looks at the live object, so a component held by its base is found under its actual
    // class.
    const TypeInfo* t = of(typeid(c));
    if (!t) throw std::runtime_error("unregistered component type " + types::nameOf(c));
    return *t;
}

}  // namespace vs
