/*
 * Turns scene JSON into the operations an event runs, and runs them. Each entry is parsed and
 * given a slot at once, then a deferred fixup finds its component and operation and fills that
 * slot. Firing looks the operation up again by name, and runs bindings before listeners. The event
 * must stay at the same address until the context's fixups have run, because they write through a
 * reference to it.
 */
#include "engine/data/Event.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Schema.h"

namespace vs {

void Event::invoke() {
    // Copies: a listener may clear or rebind this very event.
    std::vector<Binding> bindings = bindings_;
    std::vector<std::function<void()>> listeners = listeners_;
    for (Binding& b : bindings) {
        // A target that is gone yields null and is skipped, so the remaining bindings still run.
        Component* c = b.target.get();
        if (!c) continue;
        const OpDesc<Component>* op = Registry::global().of(*c).op(b.op);
        if (!op) continue;
        LoadContext ctx(c->engine());
        op->call(*c, b.args, ctx);
    }
    for (auto& l : listeners) l();
}

namespace {
void readBinding(const json& j, Event& out, LoadContext& ctx) {
    std::string text;
    std::vector<json> args;
    if (j.is_string()) {
        text = j.get<std::string>();
    } else if (j.is_object() && j.contains("call") && j["call"].is_string()) {
        text = j["call"].get<std::string>();
        if (j.contains("args")) {
            if (!j["args"].is_array()) ctx.fail("args must be a list");
            for (auto& a : j["args"]) args.push_back(a);
        }
    } else {
        ctx.fail("expected \"@Object:Type.Operation\" or {\"call\": ..., \"args\": [...]}, got " + excerpt(j));
    }
    // Both searches start from the right, so an object name may hold dots: "@Door.1:Hinge.Open"
    // splits into "@Door.1:Hinge" and "Open".
    size_t dot = text.rfind('.');
    size_t colon = text.rfind(':');
    if (text.empty() || text[0] != '@' || dot == std::string::npos || colon == std::string::npos || dot < colon)
        ctx.fail("expected \"@Object:Type.Operation\", got '" + text + "'");
    std::string target = text.substr(0, dot), opName = text.substr(dot + 1);
    // The empty slot keeps this binding's place in the order. The fixup holds its index, not a
    // pointer, because later entries can make the vector move its elements.
    out.bindings().push_back({});
    size_t slot = out.bindings().size() - 1;
    LoadContext* c = &ctx;
    // Copied now, since the context will have moved on when the fixup runs.
    std::string file = ctx.file, where = ctx.where();
    ctx.defer([c, &out, slot, target, opName, args, file, where]() {
        Component* comp = nullptr;
        try {
            comp = c->findComponent(target);
        } catch (const LoadError& e) {
            failAt(file, where, e.what());
        }
        const OpDesc<Component>* op = Registry::global().of(*comp).op(opName);
        if (!op) failAt(file, where, "unknown operation '" + opName + "' on " + Registry::global().of(*comp).name);
        if (op->arity != args.size())
            failAt(file, where,
                   opName + " takes " + std::to_string(op->arity) + " argument(s), got " + std::to_string(args.size()));
        out.bindings()[slot] = {Ref<Component>(comp), opName, args};
    });
}
}  // namespace

void FieldIO<Event>::read(const json& j, Event& out, LoadContext& ctx) {
    out.clear();
    if (j.is_null()) return;
    if (j.is_array()) {
        for (auto& e : j) readBinding(e, out, ctx);
    } else {
        readBinding(j, out, ctx);
    }
}

json FieldIO<Event>::write(const Event& e) {
    json a = json::array();
    for (auto& b : e.bindings()) {
        Component* c = b.target.get();
        a.push_back(c ? json("@" + c->object().name + ":" + Registry::global().of(*c).name + "." + b.op) : json(nullptr));
    }
    return a;
}

}  // namespace vs
