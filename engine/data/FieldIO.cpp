#include "engine/data/FieldIO.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/physics/Physics.h"

namespace vs {

void failAt(const std::string& file, const std::string& where, const std::string& what) {
    throw LoadError((file.empty() ? "" : file + ": ") + (where.empty() ? "" : where + ": ") + what);
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldIO<Color>::read(const json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            float v[4] = {1, 1, 1, 1};
            bool ok = s[0] == '#';
            for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {v[0], v[1], v[2], v[3]};
                return;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        bool ok = true;
        for (auto& e : j) ok = ok && e.is_number();
        if (ok) {
            out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
            return;
        }
    }
    ctx.fail("expected a colour [r, g, b, a] or \"#rrggbb\", got " + j.dump());
}

void FieldIO<ObjectRef>::read(const json& j, ObjectRef& out, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        out.reset();
        return;
    }
    if (!j.is_string() || j.get<std::string>()[0] != '@') ctx.fail("expected a reference \"@Object\", got " + j.dump());
    LoadContext* c = &ctx;
    std::string text = j.get<std::string>(), file = ctx.file, where = ctx.where();
    ctx.defer([text, &out, c, file, where]() {
        Object* o = c->findObject(text);
        if (!o) failAt(file, where, "unknown reference '" + text + "'");
        out = ObjectRef(o);
    });
}

json FieldIO<ObjectRef>::write(const ObjectRef& r) {
    Object* o = r.get();
    return o ? json(o->name) : json(nullptr);
}

void FieldIO<LayerMask>::read(const json& j, LayerMask& out, LoadContext& ctx) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        out.bits = static_cast<uint32_t>(j.get<int64_t>());
        return;
    }
    if (!j.is_array()) ctx.fail("expected a list of layer names, got " + j.dump());
    out.bits = 0;
    for (auto& e : j) {
        if (!e.is_string()) ctx.fail("expected a layer name, got " + e.dump());
        int l = ctx.engine.layers().named(e.get<std::string>());
        if (l < 0) ctx.fail("unknown layer '" + e.get<std::string>() + "'");
        out.bits |= 1u << l;
    }
}

Component* findComponentByName(Object& o, std::string_view typeName) {
    const TypeInfo* info = Registry::global().find(typeName);
    if (!info) return nullptr;
    for (auto& c : o.components())
        if (std::type_index(typeid(*c)) == info->type) return c.get();
    return nullptr;
}

json writeComponentRef(const Component* c) { return c ? json(c->object().name) : json(nullptr); }

}  // namespace vs
