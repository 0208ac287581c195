/*
 * Turns scene JSON into colours, object references and layer masks, and supplies the error text
 * and component lookups that the field readers share. A reader checks the shape of the value, then
 * either stores the result or calls ctx.fail, which it relies on not to return. References take
 * two stages: their form is checked at once, but the object is looked up in a deferred closure
 * that carries its own copy of the file and position for failAt.
 */
#include "engine/data/FieldIO.h"

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/physics/Physics.h"

namespace vs {

void failAt(const std::string& file, const std::string& where, const std::string& what) {
    throw LoadError((file.empty() ? "" : file + ": ") + (where.empty() ? "" : where + ": ") + what);
}

namespace {
constexpr size_t kExcerptChars = 60;
constexpr int kExcerptDepth = 3;

// The first n bytes or fewer, never ending inside a UTF-8 sequence.
std::string cutUtf8(const std::string& text, size_t n) {
    // Past this return text[n] exists and is the first byte dropped. While it is a continuation
    // byte the cut moves back: "aé" is three bytes, so a cut at 2 yields "a".
    if (text.size() <= n) return text;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Depth-bounded, so a value nested thousands deep costs a few frames of stack, not thousands.
void appendExcerpt(const json& j, int depth, std::string& out) {
    // A soft limit, tested before appending, so one long key or value can overshoot it; excerpt
    // makes the final cut.
    if (out.size() > kExcerptChars) return;
    if (j.is_array() || j.is_object()) {
        const bool list = j.is_array();
        // The outermost value has depth 0, so three levels are opened: [[[[1]]]] becomes
        // [[[[...]]]].
        if (depth >= kExcerptDepth) {
            out += list ? "[...]" : "{...}";
            return;
        }
        out += list ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            if (out.size() > kExcerptChars) {
                out += "...";
                break;
            }
            // With the replace handler, invalid UTF-8 in a key is substituted; by default dump
            // would throw while an error is being reported.
            if (!list) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            appendExcerpt(*it, depth + 1, out);
        }
        out += list ? ']' : '}';
        return;
    }
    if (j.is_string() && j.get_ref<const std::string&>().size() > kExcerptChars) {
        out += json(cutUtf8(j.get_ref<const std::string&>(), kExcerptChars)).dump(-1, ' ', false, json::error_handler_t::replace);
        // Goes in before the closing quote, so the shortened string still reads as quoted.
        out.insert(out.size() - 1, "...");
        return;
    }
    out += j.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

std::string excerpt(const json& j) {
    std::string out;
    appendExcerpt(j, 0, out);
    if (out.size() > 2 * kExcerptChars) out = cutUtf8(out, 2 * kExcerptChars) + "...";
    return out;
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
            // Lengths 7 and 9 leave whole digit pairs after the '#', so i + 2 stays in range.
            // "#ff8000" gives 1, 128/255 and 0, and alpha keeps its initial 1.
            for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
                int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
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
    ctx.fail("expected a colour [r, g, b, a] or \"#rrggbb\", got " + excerpt(j));
}

void FieldIO<ObjectRef>::read(const json& j, ObjectRef& out, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        out.reset();
        return;
    }
    if (!j.is_string() || j.get<std::string>()[0] != '@') ctx.fail("expected a reference \"@Object\", got " + excerpt(j));
    LoadContext* c = &ctx;
    std::string text = j.get<std::string>(), file = ctx.file, where = ctx.where();
    // Holds out by reference and ctx by pointer, so both must stay alive and in place until the
    // deferred call runs.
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
        // Keeps the low 32 bits, so -1 selects every layer.
        out.bits = static_cast<uint32_t>(j.get<int64_t>());
        return;
    }
    if (!j.is_array()) ctx.fail("expected a list of layer names, got " + excerpt(j));
    // Names only add bits: an empty list selects no layer, and layers 0 and 3 give 9.
    out.bits = 0;
    for (auto& e : j) {
        if (!e.is_string()) ctx.fail("expected a layer name, got " + excerpt(e));
        int l = ctx.engine.layers().named(e.get<std::string>());
        if (l < 0) ctx.fail("unknown layer '" + e.get<std::string>() + "'");
        out.bits |= 1u << l;
    }
}

// Compares the runtime type, so a component of a derived class does not match.
Component* findComponentOfType(Object& o, const TypeInfo& info) {
    for (auto& c : o.components())
        if (std::type_index(typeid(*c)) == info.type) return c.get();
    return nullptr;
}

// An unregistered type name and a missing component both give nullptr.
Component* findComponentByName(Object& o, std::string_view typeName) {
    const TypeInfo* info = Registry::global().find(typeName);
    return info ? findComponentOfType(o, *info) : nullptr;
}

json writeComponentRef(const Component* c) { return c ? json(c->object().name) : json(nullptr); }

}  // namespace vs
