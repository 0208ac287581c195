/*
 * Reads and sets values in the running engine by dotted text paths, and calls component operations
 * the same way. resolve walks a path segment by segment and returns a Target, which readPath turns
 * into JSON and writePath sets from it. Fixed paths such as time.scale are dealt with before
 * resolve sees them. Writes and calls use a LoadContext whose file is the path text, so that its
 * messages name the path.
 */
#include "engine/data/Path.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"

namespace vs {

namespace {

[[noreturn]] void bad(std::string_view path, const std::string& why) {
    throw LoadError("unknown PATH '" + std::string(path) + "': " + why);
}

// Keeps empty parts, unlike splitPath in LoadContext.cpp: "a..b" gives three and an empty text
// gives one, so parts[0] is there to read.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        parts.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return parts;
}

// A name anywhere in the list beats a tag: the first tag match is only remembered until the loop
// ends. Objects about to be destroyed do not count.
Object* findObject(Engine& engine, const std::string& nameOrTag) {
    Object* byTag = nullptr;
    for (Object* o : engine.objects()) {
        if (o->destroyPending()) continue;
        if (o->name == nameOrTag) return o;
        if (!byTag && o->tag == nameOrTag) byTag = o;
    }
    return byTag;
}

// Where a PATH ends: a field of a component, or one of an object's own values.
struct Target {
    Object* object = nullptr;
    // Null while the walk stands on an object; resolve uses this to tell whether the next segment
    // names a value or component, or a field.
    Component* component = nullptr;
    const FieldDesc<Component>* field = nullptr;
    std::string objectValue;  // "position", "active", or one a module added ("velocity")
    const ObjectValue* moduleValue = nullptr;
};

// Walks from object to component to field, and on through references. In
// "Player.Follow.target.position", Follow becomes the component; target is a field with more to
// come, so the walk starts again at the object it names, and position ends it there.
Target resolve(Engine& engine, std::string_view path) {
    auto parts = split(path, '.');
    if (parts.size() < 2) bad(path, "expected OBJECT.Component.field");
    Target t;
    t.object = findObject(engine, parts[0]);
    if (!t.object) bad(path, "no object or tag '" + parts[0] + "'");
    size_t i = 1;
    while (i < parts.size()) {
        const std::string& seg = parts[i];
        if (t.object && !t.component) {
            // Values are tried before components, so a component with the same name as a value
            // cannot be reached.
            const ObjectValue* value = engine.objectValue(seg);
            if (seg == "position" || seg == "active" || value) {
                if (i + 1 != parts.size()) bad(path, "'" + seg + "' has no parts");
                if (value && !value->has(*t.object)) bad(path, "'" + t.object->name + "' has no " + value->needs);
                t.objectValue = seg;
                t.moduleValue = value;
                return t;
            }
            Component* c = findComponentByName(*t.object, seg);
            if (!c) bad(path, "'" + t.object->name + "' has no component " + seg);
            t.component = c;
            ++i;
            continue;
        }
        const FieldDesc<Component>* f = Registry::global().of(*t.component).field(seg);
        if (!f) bad(path, Registry::global().of(*t.component).name + " has no field '" + seg + "'");
        if (i + 1 == parts.size()) {
            t.field = f;
            return t;
        }
        // On through a reference into what it names.
        if (f->refObject) {
            Object* o = f->refObject(*t.component);
            if (!o) bad(path, "'" + seg + "' names nothing");
            t = Target{o, nullptr, nullptr, {}, nullptr};
        } else if (f->refComponent) {
            Component* c = f->refComponent(*t.component);
            if (!c) bad(path, "'" + seg + "' names nothing");
            // The component is already known here, so the next segment must be one of its fields.
            t = Target{&c->object(), c, nullptr, {}, nullptr};
        } else {
            bad(path, "'" + seg + "' is not a reference");
        }
        ++i;
    }
    // Reached when the path stops at a component, as "Player.Follow" does.
    bad(path, "expected a field after the component");
}

}  // namespace

json readPath(Engine& engine, std::string_view path) {
    if (path == "objects") return engine.objectCount();
    // Must come before resolve, which would take time for an object's name.
    if (path == "time.scale") return engine.time().scale();
    if (path.starts_with("count:")) {
        std::string tag(path.substr(6));
        int n = 0;
        for (Object* o : engine.objects())
            if (!o->destroyPending() && o->tag == tag) ++n;
        return n;
    }
    Target t = resolve(engine, path);
    if (t.objectValue == "position") {
        Vec3 p = t.object->transform.position();
        return json::array({p.x, p.y});
    }
    if (t.moduleValue) return t.moduleValue->read(*t.object);
    if (t.objectValue == "active") return t.object->activeSelf();
    return t.field->write(*t.component);
}

void writePath(Engine& engine, std::string_view path, const json& value) {
    if (path == "time.scale") {
        if (!value.is_number()) bad(path, "expected a number");
        engine.time().setScale(value.get<float>());
        return;
    }
    if (path == "objects" || path.starts_with("count:")) bad(path, "cannot be set");
    Target t = resolve(engine, path);
    LoadContext ctx(engine, std::string(path));
    if (t.objectValue == "position") {
        Vec2 p;
        FieldIO<Vec2>::read(value, p, ctx);
        // A path gives and takes only x and y, so the object keeps the z it had.
        t.object->transform.setPosition({p.x, p.y, t.object->transform.position().z});
        return;
    }
    if (t.moduleValue) {
        try {
            t.moduleValue->write(*t.object, value);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            ctx.fail(e.what());
        }
        return;
    }
    if (t.objectValue == "active") {
        bool a = true;
        FieldIO<bool>::read(value, a, ctx);
        t.object->setActive(a);
        return;
    }
    ctx.key = t.field->name;
    t.field->read(*t.component, value, ctx);
    // Reading a reference may only defer its lookup, so that must run before ctx goes. With no
    // beginField the work has number 0, and stillWanted lets it through.
    ctx.runFixups();
}

void callOperation(Engine& engine, std::string_view target, const std::vector<json>& args) {
    auto parts = split(target, '.');
    // Exactly three parts: unlike resolve, this does not follow references.
    if (parts.size() != 3)
        throw LoadError("unknown operation '" + std::string(target) + "': expected OBJECT.Component.Operation");
    Object* o = findObject(engine, parts[0]);
    if (!o) throw LoadError("unknown operation '" + std::string(target) + "': no object or tag '" + parts[0] + "'");
    Component* c = findComponentByName(*o, parts[1]);
    if (!c) throw LoadError("unknown operation '" + std::string(target) + "': '" + o->name + "' has no component " + parts[1]);
    const OpDesc<Component>* op = Registry::global().of(*c).op(parts[2]);
    if (!op) throw LoadError("unknown operation '" + std::string(target) + "': " + parts[1] + " has no operation " + parts[2]);
    LoadContext ctx(engine, std::string(target));
    op->call(*c, args, ctx);
}

json parseValue(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    if (text == "null") return nullptr;
    // Quotes force a string, so a quoted true is text. Backslashes inside are kept as they are.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text.substr(1, text.size() - 2));
    if (text.find(',') != std::string_view::npos) {
        json a = json::array();
        // "1,2.5" becomes the array [1, 2.5], but one part that is no number leaves the whole text
        // a string, as with "1,b".
        for (auto& part : split(text, ',')) {
            json v = parseValue(part);
            if (!v.is_number()) return std::string(text);
            a.push_back(v);
        }
        return a;
    }
    if (!text.empty() && (text.front() == '[' || text.front() == '{')) {
        json j = json::parse(text, nullptr, false);
        if (!j.is_discarded()) return j;
    }
    int64_t i = 0;
    auto [pi, ei] = std::from_chars(text.data(), text.data() + text.size(), i);
    // The whole text must be used up, so 12px is no number. An integer too large for 64 bits fails
    // here and is tried as a double.
    if (ei == std::errc() && pi == text.data() + text.size() && !text.empty()) return i;
    double d = 0;
    auto [pd, ed] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ed == std::errc() && pd == text.data() + text.size() && !text.empty()) return d;
    return std::string(text);
}

}  // namespace vs
