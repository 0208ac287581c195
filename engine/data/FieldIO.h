#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/data/LoadContext.h"

namespace vs {

struct TypeInfo;

using json = nlohmann::json;

// A short, one-line picture of a value for an error message: nested lists and objects are cut
// after a few levels and the text after a few dozen characters, so no value is ever printed whole.
std::string excerpt(const json& j);

// How one C++ field type is read from and written to scene JSON. Each engine module adds
// specialisations for its own types (sprites, sounds, templates, enums).
template <class T, class Enable = void>
struct FieldIO;

template <>
struct FieldIO<bool> {
    static void read(const json& j, bool& out, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false, got " + excerpt(j));
        out = j.get<bool>();
    }
    static json write(const bool& v) { return v; }
};

template <>
struct FieldIO<int> {
    static void read(const json& j, int& out, LoadContext& ctx) {
        // Range first: narrowing a larger number to int would wrap it, or be undefined for a double.
        constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() <= static_cast<uint64_t>(highest)) {
                out = static_cast<int>(j.get<uint64_t>());
                return;
            }
        } else if (j.is_number_integer()) {
            const int64_t v = j.get<int64_t>();
            if (v >= static_cast<int64_t>(lowest) && v <= static_cast<int64_t>(highest)) {
                out = static_cast<int>(v);
                return;
            }
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            if (d >= lowest && d <= highest && d == std::trunc(d)) {
                out = static_cast<int>(d);
                return;
            }
        }
        ctx.fail("expected a whole number from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                 std::to_string(std::numeric_limits<int>::max()) + ", got " + excerpt(j));
    }
    static json write(const int& v) { return v; }
};

template <>
struct FieldIO<float> {
    static void read(const json& j, float& out, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number, got " + excerpt(j));
        out = j.get<float>();
    }
    static json write(const float& v) { return v; }
};

template <>
struct FieldIO<std::string> {
    static void read(const json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a string, got " + excerpt(j));
        out = j.get<std::string>();
    }
    static json write(const std::string& v) { return v; }
};

template <>
struct FieldIO<Vec2> {
    static void read(const json& j, Vec2& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            ctx.fail("expected [x, y], got " + excerpt(j));
        out = {j[0].get<float>(), j[1].get<float>()};
    }
    static json write(const Vec2& v) { return json::array({v.x, v.y}); }
};

template <>
struct FieldIO<Vec3> {
    static void read(const json& j, Vec3& out, LoadContext& ctx) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.fail("expected [x, y, z], got " + excerpt(j));
        for (auto& e : j)
            if (!e.is_number()) ctx.fail("expected [x, y, z], got " + excerpt(j));
        out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
    }
    static json write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldIO<Rect> {
    static void read(const json& j, Rect& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != 4) ctx.fail("expected [x, y, w, h], got " + excerpt(j));
        for (auto& e : j)
            if (!e.is_number()) ctx.fail("expected [x, y, w, h], got " + excerpt(j));
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    static json write(const Rect& r) { return json::array({r.x, r.y, r.w, r.h}); }
};

// Colours are [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldIO<Color> {
    static void read(const json& j, Color& out, LoadContext& ctx);
    static json write(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct FieldIO<std::vector<T>> {
    static void read(const json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected a list, got " + excerpt(j));
        out.clear();
        out.resize(j.size());
        std::string key = ctx.key;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.key = key + "[" + std::to_string(i) + "]";
            FieldIO<T>::read(j[i], out[i], ctx);
        }
        ctx.key = key;
    }
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (const T& e : v) a.push_back(FieldIO<T>::write(e));
        return a;
    }
};

// An object reference: "@Name", "@Parent/Child", or null for none. Resolved once every object of
// the file exists, so an object may name one further down the file.
template <>
struct FieldIO<ObjectRef> {
    static void read(const json& j, ObjectRef& out, LoadContext& ctx);
    static json write(const ObjectRef& r);
};

class Component;
// The component of exactly the named registered type on an object, or nullptr.
Component* findComponentByName(Object& o, std::string_view typeName);
// The object's component of exactly this registered type (the first), or nullptr.
Component* findComponentOfType(Object& o, const TypeInfo& info);
json writeComponentRef(const Component* c);
[[noreturn]] void failAt(const std::string& file, const std::string& where, const std::string& what);

// A component reference: "@Object:Type", or "@Object" for the first component of the field's
// type on that object, or null for none.
template <class T>
struct FieldIO<Ref<T>> {
    static void read(const json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            out.reset();
            return;
        }
        if (!j.is_string() || j.get<std::string>()[0] != '@')
            ctx.fail("expected a reference \"@Object:Type\", got " + excerpt(j));
        LoadContext* c = &ctx;
        std::string text = j.get<std::string>();
        std::string file = ctx.file, where = ctx.where();
        ctx.defer([text, &out, c, file, where]() {
            size_t colon = text.rfind(':');
            Object* o = c->findObject(std::string_view(text).substr(0, colon));
            if (!o) failAt(file, where, "unknown reference '" + text + "'");
            T* t = nullptr;
            if (colon != std::string::npos) {
                Component* comp = findComponentByName(*o, std::string_view(text).substr(colon + 1));
                if (!comp) failAt(file, where, "'" + text + "': no such component on that object");
                t = dynamic_cast<T*>(comp);
                if (!t) failAt(file, where, "'" + text + "' is not the kind of component this field needs");
            } else {
                t = o->get<T>();
                if (!t) failAt(file, where, "'" + text + "' has no component of the kind this field needs");
            }
            out = Ref<T>(t);
        });
    }
    static json write(const Ref<T>& r) { return writeComponentRef(r.get()); }
};

// Records declared with a static describe(Schema<R>&) read as JSON objects, field by field.
template <class T>
class Schema;

template <class R>
concept Record = requires(Schema<R>& s) {
    R::describe(s);
};

template <Record R>
struct FieldIO<R> {
    static void read(const json& j, R& out, LoadContext& ctx);
    static json write(const R& r);
};

// A set of physics layers, written as a list of layer names (["Floor"]) or a plain bit mask.
struct LayerMask {
    uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

template <>
struct FieldIO<LayerMask> {
    static void read(const json& j, LayerMask& out, LoadContext& ctx);
    static json write(const LayerMask& m) { return m.bits; }
};

}  // namespace vs
