#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"

namespace vs {

class Engine;
class Object;
class Component;

// A scene, template, input line or PATH that cannot be used. The message is one line that
// names the file (or line) and the key.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a field reader needs while a scene or template is read: where it is (for messages), how
// to find the objects that "@path" names, and a place for work that must wait until every
// object of the file exists (references to objects further down).
class LoadContext {
public:
    explicit LoadContext(Engine& engine, std::string file = {}) : engine(engine), file(std::move(file)) {}

    Engine& engine;
    std::string file;
    std::string object;     // name of the object being read
    std::string component;  // its component type being read
    std::string key;        // the field being read
    // For a template copied into a scene (or another template): the file and object that use it,
    // so that a fault inside the template names the scene that brought it in too.
    std::string usedBy;
    Object* instanceRoot = nullptr;  // root of the template copy being made, for relative paths
    std::vector<Object*> fileRoots;  // the top-level objects this file made

    // "@A/B" names an object, "@A/B:Type" a component on it; "@" alone is the template root.
    Object* findObject(std::string_view path) const;
    Component* findComponent(std::string_view pathWithType) const;

    void defer(std::function<void()> fixup) { fixups_.push_back({std::move(fixup), reading_}); }
    // Runs the deferred work of this context, then of the contexts it adopted.
    void runFixups();
    // Keeps a nested context (a template copied inside a scene) alive until runFixups.
    void adopt(std::unique_ptr<LoadContext> child) { children_.push_back(std::move(child)); }
    // A context for a template copied inside this one: a field that the outer file sets again
    // overrides what the template set (see beginField).
    void nestIn(LoadContext& outer) { root_ = outer.root_; }

    // Reading one field of a component. A field read again later (a scene's value over its
    // template's) voids the work its earlier read left deferred, so the last value read wins
    // whatever order that work runs in; so does the work of an object removed since.
    void beginField(Component& component, const void* field);
    void endField() { reading_ = {}; }

    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;

private:
    struct FieldRead {
        ObjectRef owner;  // the object of the component read
        const void* component = nullptr;
        const void* field = nullptr;
        uint64_t number = 0;  // 0: work left by no field read, always done
    };
    struct Fixup {
        std::function<void()> run;
        FieldRead read;
    };
    bool stillWanted(const FieldRead& read) const;

    LoadContext* root_ = this;  // the file being loaded, which numbers the field reads
    uint64_t reads_ = 0;
    std::map<std::pair<const void*, const void*>, uint64_t> lastRead_;
    FieldRead reading_;
    std::vector<Fixup> fixups_;
    std::vector<std::unique_ptr<LoadContext>> children_;
};

}  // namespace vs
