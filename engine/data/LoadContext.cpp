/*
 * Resolves "@path" references while a file is read, and holds back the work that must wait for
 * them. What a field reader defers between beginField and endField is stamped with that read's
 * number. When runFixups comes to the work, stillWanted compares the stamp with the latest number
 * for the same field in the root context, which nested contexts share. fail puts the context's
 * current place in front of its message.
 */
#include "engine/data/LoadContext.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/data/Schema.h"

namespace vs {

namespace {
// The parts are views into path, so they last no longer than its text. A trailing slash adds no
// part: "A/" gives just "A".
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Takes the first child with a matching name at each level and never goes back to try a namesake.
// With first equal to the number of parts, from itself is the answer.
Object* walk(Object* from, const std::vector<std::string_view>& parts, size_t first) {
    Object* o = from;
    for (size_t i = first; o && i < parts.size(); ++i) {
        Object* next = nullptr;
        for (Object* c : o->transform.children())
            if (c->name == parts[i]) {
                next = c;
                break;
            }
        o = next;
    }
    return o;
}
}  // namespace

Object* LoadContext::findObject(std::string_view path) const {
    if (!path.empty() && path.front() == '@') path.remove_prefix(1);
    if (path.empty() || path == ".") return instanceRoot;
    auto parts = splitPath(path);
    if (instanceRoot) {
        // A path may start with the root's own name or with a child's: under a root Menu,
        // "@Menu/Title" and "@Title" both reach Title.
        if (parts[0] == instanceRoot->name)
            if (Object* o = walk(instanceRoot, parts, 1)) return o;
        if (Object* o = walk(instanceRoot, parts, 0)) return o;
    }
    for (Object* r : fileRoots)
        if (r->name == parts[0])
            if (Object* o = walk(r, parts, 1)) return o;
    // Objects already in the engine, such as those kept from an earlier scene.
    for (Object* r : engine.objects())
        if (!r->transform.parent() && r->name == parts[0])
            if (Object* o = walk(r, parts, 1)) return o;
    return nullptr;
}

Component* LoadContext::findComponent(std::string_view pathWithType) const {
    // The last colon splits, so an object name may hold one itself.
    size_t colon = pathWithType.rfind(':');
    if (colon == std::string_view::npos) fail("expected \"@Object:Type\", got '" + std::string(pathWithType) + "'");
    Object* o = findObject(pathWithType.substr(0, colon));
    if (!o) fail("unknown reference '" + std::string(pathWithType) + "'");
    std::string_view typeName = pathWithType.substr(colon + 1);
    Component* c = findComponentByName(*o, typeName);
    if (!c) fail("'" + std::string(pathWithType) + "': the object has no " + std::string(typeName));
    return c;
}

void LoadContext::beginField(Component& component, const void* field) {
    uint64_t number = ++root_->reads_;
    // If a template's read of a field gets 4 and the scene's gets 9, lastRead_ holds 9 and work
    // stamped 4 is dropped.
    root_->lastRead_[{&component, field}] = number;
    reading_ = {ObjectRef(&component.object()), &component, field, number};
}

bool LoadContext::stillWanted(const FieldRead& read) const {
    if (read.number == 0) return true;
    if (!read.owner.get()) return false;  // removed from the copy: its component is gone
    auto it = root_->lastRead_.find({read.component, read.field});
    return it != root_->lastRead_.end() && it->second == read.number;
}

void LoadContext::runFixups() {
    // Fixups may add more (a reference whose reading reads another); run until none are left.
    for (size_t i = 0; i < fixups_.size(); ++i) {
        // Moved out first, since run may defer more and so reallocate fixups_.
        Fixup fix = std::move(fixups_[i]);
        if (!stillWanted(fix.read)) continue;
        reading_ = fix.read;  // what it defers in turn belongs to the same field read
        fix.run();
        reading_ = {};
    }
    fixups_.clear();
    for (auto& child : children_) child->runFixups();
    children_.clear();
}

std::string LoadContext::where() const {
    std::string w;
    if (!object.empty()) w += "object '" + object + "'";
    if (!component.empty()) w += (w.empty() ? "" : ", ") + std::string("component ") + component;
    if (!key.empty()) w += (w.empty() ? "" : ", ") + std::string("'") + key + "'";
    return w;
}

void LoadContext::fail(const std::string& what) const {
    std::string w = where();
    std::string at = file;
    if (!usedBy.empty()) at = usedBy + " (template " + file + ")";
    throw LoadError((at.empty() ? std::string() : at + ": ") + (w.empty() ? "" : w + ": ") + what);
}

}  // namespace vs
