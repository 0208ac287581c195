/*
 * Turns the JSON of scenes and templates into object trees in the engine. buildNode makes an
 * object, new or as a copy of a template, and applyEntry then lays the entry's keys, components
 * and children over it, which leads back to buildNode or to changeChild. A LoadContext follows the
 * walk, with a nested one per template copy, so that faults name their place and references wait
 * until their objects exist. Fixups run only after the tree is complete, and a throw while
 * building discards the roots made so far.
 */
#include "engine/data/Loader.h"

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

namespace {

// applyObjectKeys refuses a key not listed here, but lets template, components, children and child
// pass untouched, since other functions read those.
const std::set<std::string, std::less<>> kObjectKeys = {"name",       "tag",   "layer",      "active",   "position",
                                                        "rotation",   "scale", "components", "children", "template",
                                                        "keepOnLoad", "child", "remove"};

void readLayer(const json& j, Object& o, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int l = j.get<int>();
        if (l < 0 || l > 31) ctx.fail("layer must be 0-31");
        o.layer = l;
    } else if (j.is_string()) {
        int l = ctx.engine.layers().named(j.get<std::string>());
        if (l < 0) ctx.fail("unknown layer '" + j.get<std::string>() + "'");
        o.layer = l;
    } else {
        ctx.fail("expected a layer number or name");
    }
}

void readComponents(const json& list, Object& o, LoadContext& ctx) {
    if (!list.is_array()) ctx.fail("components must be a list");
    for (const json& entry : list) {
        // Cleared so that a fault in this entry's type does not name the component before it.
        ctx.component.clear();
        ctx.key = "type";
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            ctx.fail("every component needs a \"type\"");
        std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* info = Registry::global().find(typeName);
        if (!info) ctx.fail("unknown component type '" + typeName + "'");
        ctx.component = typeName;
        // A template's component of the same type takes the scene's values; otherwise it is added.
        Component* c = findComponentOfType(o, *info);
        if (!c) c = &o.attach(info->make());
        for (auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            ctx.key = key;
            const FieldDesc<Component>* f = info->field(key);
            if (!f) ctx.fail("unknown field");
            // The descriptor's address identifies the field, so a scene's read of it supersedes
            // the one its template's copy made on the same component.
            ctx.beginField(*c, f);
            f->read(*c, value, ctx);
            ctx.endField();
        }
        ctx.key.clear();
    }
    ctx.component.clear();
}

Object* buildNode(Engine& engine, const json& node, Object* parent, LoadContext& ctx, int depth);

// Applies the plain keys of an object entry (not template, components, children).
void applyObjectKeys(const json& node, Object& o, LoadContext& ctx) {
    for (auto& [key, value] : node.items()) {
        ctx.key = key;
        if (!kObjectKeys.count(key)) ctx.fail("unknown key");
        if (key == "name") {
            FieldIO<std::string>::read(value, o.name, ctx);
            ctx.object = o.name;
        } else if (key == "tag") {
            FieldIO<std::string>::read(value, o.tag, ctx);
        } else if (key == "layer") {
            readLayer(value, o, ctx);
        } else if (key == "active") {
            bool a = true;
            FieldIO<bool>::read(value, a, ctx);
            o.setActive(a);
        } else if (key == "keepOnLoad") {
            bool k = false;
            FieldIO<bool>::read(value, k, ctx);
            // False does nothing, so an entry cannot take back what its template set.
            if (k) o.keepOnLoad();
        } else if (key == "position") {
            Vec3 p;
            FieldIO<Vec3>::read(value, p, ctx);
            o.transform.setLocalPosition(p);
        } else if (key == "rotation") {
            Vec3 r;
            if (value.is_number())
                r.z = value.get<float>();
            else
                FieldIO<Vec3>::read(value, r, ctx);
            o.transform.setLocalEuler(r);
        } else if (key == "remove") {
            ctx.fail("only a template's child can be removed: {\"child\": \"PATH\", \"remove\": true}");
        } else if (key == "scale") {
            Vec3 s{1, 1, 1};
            if (value.is_number()) {
                float f = value.get<float>();
                s = {f, f, 1};
            } else {
                FieldIO<Vec3>::read(value, s, ctx);
                // 2 gives (2, 2, 1) and [2, 3] gives (2, 3, 1): with two values z is 1, whatever
                // the Vec3 reader left in it.
                if (value.size() == 2) s.z = 1;
            }
            o.transform.setLocalScale(s);
        }
    }
    ctx.key.clear();
}

// Builds a copy of t under parent with a context of its own, which outer adopts because the copy's
// deferred work still needs it later. No fixup runs here, so the placing entry can first override
// fields or remove children.
Object* buildTemplateInstance(Engine& engine, const Template& t, Object* parent, LoadContext& outer, int depth) {
    // A template's "@paths" name objects inside the copy first.
    auto ctx = std::make_unique<LoadContext>(engine, t.file.string());
    ctx->nestIn(outer);
    // The text grows by one link per nesting level. An object Menu in main.json gives "main.json:
    // object 'Menu'"; if its template menu.json places another in Title, that one gets "main.json:
    // object 'Menu' (template menu.json): object 'Title'".
    std::string user = outer.usedBy.empty() ? outer.file : outer.usedBy + " (template " + outer.file + ")";
    if (!user.empty()) ctx->usedBy = user + (outer.object.empty() ? "" : ": object '" + outer.object + "'");
    Object* root = nullptr;
    try {
        root = buildNode(engine, t.root, parent, *ctx, depth + 1);
    } catch (...) {
        // A copy with no parent is no one else's to clean up: a failed load leaves nothing behind.
        for (Object* r : ctx->fileRoots) engine.discard(r);
        // With a parent the list was empty, and the half-built copy goes with the root above it
        // when that is discarded.
        throw;
    }
    // Set once the copy is complete; its deferred "@" paths need it when runFixups reaches this
    // context.
    ctx->instanceRoot = root;
    LoadContext* c = ctx.release();
    outer.adopt(std::unique_ptr<LoadContext>(c));
    return root;
}

void applyEntry(Engine& engine, const json& node, Object& o, LoadContext& ctx, int depth);

// Follows names joined with slashes down from from, taking the first match at each level; null
// when a step has none.
Object* childAt(Object& from, std::string_view path) {
    Object* o = &from;
    while (o && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        Object* next = nullptr;
        for (Object* c : o->transform.children())
            if (c->name == name) {
                next = c;
                break;
            }
        o = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return o;
}

// {"child": "StartMenu/Title", ...} changes a child that a template copy already has, named by
// its path from the object whose children list holds the entry: its keys and components take the
// entry's values and its own children follow the same rule. {"child": ..., "remove": true} takes it out.
void changeChild(Engine& engine, const json& entry, Object& parent, LoadContext& ctx, int depth) {
    ctx.key = "child";
    if (!entry["child"].is_string() || entry["child"].get<std::string>().empty())
        ctx.fail("expected the path of a child of the template, such as \"StartMenu/Title\"");
    const std::string path = entry["child"].get<std::string>();
    // Entries apply in list order, so a path sees the renames made before it: once StartMenu is
    // renamed Intro, its Title is found as "Intro/Title".
    Object* target = childAt(parent, path);
    if (!target) ctx.fail("'" + parent.name + "' has no child '" + path + "' to change");
    if (entry.contains("template")) {
        ctx.key = "template";
        ctx.fail("a child of a template's copy keeps its template; remove it and add another instead");
    }
    if (entry.contains("remove")) {
        ctx.key = "remove";
        // Size 2 means just child and remove, so an entry cannot remove an object and also set
        // values on it.
        if (entry["remove"] != true || entry.size() != 2)
            ctx.fail("a removed child takes no other keys: {\"child\": \"" + path + "\", \"remove\": true}");
        engine.discard(target);  // never ran a hook; what its fields left to resolve is dropped with it
        return;
    }
    ctx.object = target->name;
    applyEntry(engine, entry, *target, ctx, depth);
}

// Makes the object of one entry and all below it. depth counts templates inside templates, not
// levels of children, since only buildTemplateInstance adds to it: a top-level entry has 0, and a
// template that contains itself fails on reaching 33.
Object* buildNode(Engine& engine, const json& node, Object* parent, LoadContext& ctx, int depth) {
    if (depth > 32) ctx.fail("templates nest too deep (a template that contains itself?)");
    if (!node.is_object()) ctx.fail("an object entry must be a JSON object");
    // Only top-level entries and template roots can arrive with this key, as applyEntry sends such
    // children to changeChild.
    if (node.contains("child")) {
        ctx.key = "child";
        ctx.fail("\"child\" changes a child of a template's copy: it goes in the children of that copy");
    }
    Object* o = nullptr;
    if (node.contains("template")) {
        ctx.key = "template";
        if (!node["template"].is_string()) ctx.fail("expected a template name");
        Assets& assets = engine.module<Assets>();
        const Template* t = nullptr;
        try {
            t = &assets.templ(node["template"].get<std::string>());
        } catch (const LoadError& e) {
            ctx.fail(e.what());
        }
        std::string outerObject = ctx.object;
        // The copy's usedBy text is made from ctx.object, so that must already hold this entry's
        // name and not the one around it.
        if (node.contains("name") && node["name"].is_string()) ctx.object = node["name"].get<std::string>();
        o = buildTemplateInstance(engine, *t, parent, ctx, depth);
        ctx.object = outerObject;
        // Built here, in the file that places it: no trial copy on its own is needed, nor would
        // the place's overrides be in one.
        assets.checked(*t);
    } else {
        o = &engine.create("Object", parent);
    }
    // Listed before the entry's keys apply, so that a fault in them still gets this root
    // discarded. Objects with a parent stay out, as their root stands for them.
    if (!parent) ctx.fileRoots.push_back(o);
    if (node.contains("name") && node["name"].is_string())
        ctx.object = node["name"].get<std::string>();
    else
        ctx.object = o->name;
    applyEntry(engine, node, *o, ctx, depth);
    return o;
}

// The keys, components and children of an entry, applied to its object.
void applyEntry(Engine& engine, const json& node, Object& o, LoadContext& ctx, int depth) {
    applyObjectKeys(node, o, ctx);
    // Saved after the keys, which may rename the object. Building a child overwrites ctx.object,
    // so it is put back after each one.
    std::string objectName = ctx.object;
    if (node.contains("components")) {
        ctx.key = "components";
        readComponents(node["components"], o, ctx);
    }
    if (node.contains("children")) {
        ctx.key = "children";
        if (!node["children"].is_array()) ctx.fail("children must be a list");
        for (const json& child : node["children"]) {
            if (child.is_object() && child.contains("child"))
                changeChild(engine, child, o, ctx, depth);
            else
                buildNode(engine, child, &o, ctx, depth);
            ctx.object = objectName;
        }
    }
}

}  // namespace

Object* instantiate(Engine& engine, const Template& t) {
    LoadContext ctx(engine, t.file.string());
    Object* root = nullptr;
    try {
        root = buildNode(engine, t.root, nullptr, ctx, 0);
        // Must come before the fixups, or a bare "@" would resolve to null.
        ctx.instanceRoot = root;
        ctx.runFixups();
    } catch (...) {
        for (Object* r : ctx.fileRoots) engine.discard(r);
        throw;
    }
    return root;
}

void validateTemplates(Engine& engine) {
    // A trial copy can cause further templates to be read, which then come in a later batch; the
    // loop ends when a round brings none.
    while (true) {
        std::vector<Template*> batch = engine.module<Assets>().takeUnvalidated();
        if (batch.empty()) return;
        for (Template* t : batch) {
            if (t->validated) continue;               // placed in a file and built there
            Object* trial = instantiate(engine, *t);  // throws on the first fault
            engine.discard(trial);
            t->validated = true;
        }
    }
}

std::string loadSceneFile(Engine& engine, const std::filesystem::path& file) {
    json scene = readJsonFile(file);
    LoadContext ctx(engine, file.string());
    if (!scene.is_object()) ctx.fail("a scene must be a JSON object");
    std::string name = file.stem().string();
    for (auto& [key, value] : scene.items()) {
        ctx.key = key;
        if (key != "name" && key != "objects" && !engine.sectionReader(key)) ctx.fail("unknown key");
    }
    if (scene.contains("name")) {
        ctx.key = "name";
        FieldIO<std::string>::read(scene["name"], name, ctx);
    }
    // Each module reads its own section (physics: gravity and layer names), null when absent.
    for (auto& m : engine.modules()) {
        // Sections come before objects because layer names set here are looked up by readLayer.
        std::string_view key = m->sceneSection();
        if (key.empty()) continue;
        ctx.key = std::string(key);
        auto it = scene.find(ctx.key);
        try {
            m->readSceneSection(it == scene.end() ? json() : *it);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            ctx.fail(e.what());
        }
    }
    ctx.key = "objects";
    const json& objects = scene.contains("objects") ? scene["objects"] : json::array();
    if (!objects.is_array()) ctx.fail("objects must be a list");
    try {
        for (const json& node : objects) {
            ctx.object.clear();
            buildNode(engine, node, nullptr, ctx, 0);
        }
        // The walk is over, so a failing fixup must not blame the last object read.
        ctx.object.clear();
        ctx.component.clear();
        ctx.key.clear();
        ctx.runFixups();
        // Inside the try, so a faulty template that no object places still gets the scene's
        // objects discarded.
        validateTemplates(engine);
    } catch (...) {
        for (Object* r : ctx.fileRoots) engine.discard(r);
        throw;
    }
    // A hook run by created may destroy another root, so references replace the raw pointers and a
    // root gone by its turn is skipped.
    std::vector<ObjectRef> roots(ctx.fileRoots.begin(), ctx.fileRoots.end());
    for (ObjectRef& r : roots)
        if (Object* o = r.get()) engine.created(*o);
    return name;
}

}  // namespace vs
