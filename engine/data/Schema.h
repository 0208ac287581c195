#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeTable.h"
#include "engine/data/FieldIO.h"

namespace vs {

class Object;

// One described field of a component or record type T.
template <class T>
struct FieldDesc {
    std::string name;
    std::function<void(T&, const json&, LoadContext&)> read;
    std::function<json(const T&)> write;
    // For PATHs that go on through a reference: what the field names, if it is a reference.
    std::function<Object*(const T&)> refObject;
    std::function<Component*(const T&)> refComponent;
};

template <class T>
struct OpDesc {
    std::string name;
    size_t arity = 0;
    std::function<void(T&, const std::vector<json>&, LoadContext&)> call;
};

// A component's (or a plain record's) description, written once in its describe():
//   s.field("bullets", &Bullet::bullets).op("ContinueGame", &Bullet::ContinueGame);
// It serves the scene loader, button bindings, and the command line's --set, --watch and call.
template <class T>
class Schema {
public:
    template <class F>
    Schema& field(std::string name, F T::*member) {
        FieldDesc<T> d;
        d.name = name;
        d.read = [member](T& t, const json& j, LoadContext& ctx) { FieldIO<F>::read(j, t.*member, ctx); };
        d.write = [member](const T& t) { return FieldIO<F>::write(t.*member); };
        if constexpr (std::is_same_v<F, ObjectRef>) {
            d.refObject = [member](const T& t) { return (t.*member).get(); };
        } else if constexpr (requires(const F& f) {
                                 f.get();
                                 f.owner();
                             }) {
            d.refComponent = [member](const T& t) -> Component* { return (t.*member).get(); };
        }
        fields.push_back(std::move(d));
        return *this;
    }

    // A field whose value must pass a check: it returns what is wrong, or empty, and a failure is
    // a load error naming the file and key.
    template <class F>
    Schema& field(std::string name, F T::*member, std::string (*check)(const F&)) {
        field(std::move(name), member);
        auto read = std::move(fields.back().read);
        fields.back().read = [read, member, check](T& t, const json& j, LoadContext& ctx) {
            F value = t.*member;
            read(t, j, ctx);
            std::swap(value, t.*member);  // a refused value never reaches the component
            if (std::string problem = check(value); !problem.empty()) ctx.fail(problem + ", got " + excerpt(j));
            t.*member = std::move(value);
        };
        return *this;
    }

    // A value read and written through accessors (for fields that must act when set).
    template <class F>
    Schema& property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
        FieldDesc<T> d;
        d.name = name;
        d.read = [setter](T& t, const json& j, LoadContext& ctx) {
            std::decay_t<F> v{};
            FieldIO<std::decay_t<F>>::read(j, v, ctx);
            (t.*setter)(v);
        };
        d.write = [getter](const T& t) { return FieldIO<std::decay_t<F>>::write((t.*getter)()); };
        fields.push_back(std::move(d));
        return *this;
    }

    template <class R, class... A>
    Schema& op(std::string name, R (T::*fn)(A...)) {
        OpDesc<T> d;
        d.name = name;
        d.arity = sizeof...(A);
        d.call = [fn, name](T& t, const std::vector<json>& args, LoadContext& ctx) {
            if (args.size() != sizeof...(A))
                ctx.fail(name + " takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size()));
            callWith(t, fn, args, ctx, std::index_sequence_for<A...>{});
        };
        ops.push_back(std::move(d));
        return *this;
    }

    const FieldDesc<T>* findField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }

    std::vector<FieldDesc<T>> fields;
    std::vector<OpDesc<T>> ops;

private:
    template <class R, class... A, size_t... I>
    static void callWith(T& t, R (T::*fn)(A...), const std::vector<json>& args, LoadContext& ctx, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> values;
        (FieldIO<std::decay_t<A>>::read(args[I], std::get<I>(values), ctx), ...);
        (t.*fn)(std::get<I>(values)...);
    }
};

// Checks for the counts, sizes and capacities that a loop, an allocation or a picture follows:
// data outside the range is a load error naming the file and the key, never a hang or a game
// out of memory.  s.field("count", &Repeat::count, inRange<0, 10000>)
template <int Lo, int Hi>
std::string inRange(const int& v) {
    if (v >= Lo && v <= Hi) return {};
    return "must be from " + std::to_string(Lo) + " to " + std::to_string(Hi);
}
template <int Lo, int Hi>
std::string inRange(const float& v) {
    if (v >= static_cast<float>(Lo) && v <= static_cast<float>(Hi)) return {};  // NaN fails both
    return "must be from " + std::to_string(Lo) + " to " + std::to_string(Hi);
}

template <class R>
const Schema<R>& recordSchema() {
    static const Schema<R> schema = [] {
        Schema<R> s;
        R::describe(s);
        return s;
    }();
    return schema;
}

template <Record R>
void FieldIO<R>::read(const json& j, R& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected an object, got " + excerpt(j));
    const Schema<R>& s = recordSchema<R>();
    std::string key = ctx.key;
    for (auto& [k, v] : j.items()) {
        const FieldDesc<R>* f = s.findField(k);
        ctx.key = key + "." + k;
        if (!f) ctx.fail("unknown field");
        f->read(out, v, ctx);
    }
    ctx.key = key;
}

template <Record R>
json FieldIO<R>::write(const R& r) {
    json o = json::object();
    for (auto& f : recordSchema<R>().fields) o[f.name] = f.write(r);
    return o;
}

// A registered component type, with its fields and operations type-erased.
struct TypeInfo {
    std::string name;
    uint32_t hooks = kHookAll;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldDesc<Component>> fields;
    std::vector<OpDesc<Component>> ops;

    const FieldDesc<Component>* field(std::string_view n) const;
    const OpDesc<Component>* op(std::string_view n) const;
};

// Every component type that scenes may name. Engine and game each register theirs at start-up.
class Registry {
public:
    static Registry& global();

    template <class C>
    void add(std::string name) {
        Schema<C> s;
        C::describe(s);
        TypeInfo info;
        info.name = name;
        info.type = typeid(C);
        info.make = [] { return std::make_unique<C>(); };
        info.hooks = overriddenHooks<C>();
        types::add(info.type, name, info.hooks);
        for (auto& f : s.fields) {
            FieldDesc<Component> e;
            e.name = f.name;
            auto read = f.read;
            auto write = f.write;
            e.read = [read](Component& c, const json& j, LoadContext& ctx) { read(static_cast<C&>(c), j, ctx); };
            e.write = [write](const Component& c) { return write(static_cast<const C&>(c)); };
            if (f.refObject) {
                auto ro = f.refObject;
                e.refObject = [ro](const Component& c) { return ro(static_cast<const C&>(c)); };
            }
            if (f.refComponent) {
                auto rc = f.refComponent;
                e.refComponent = [rc](const Component& c) { return rc(static_cast<const C&>(c)); };
            }
            info.fields.push_back(std::move(e));
        }
        for (auto& o : s.ops) {
            OpDesc<Component> e;
            e.name = o.name;
            e.arity = o.arity;
            auto call = o.call;
            e.call = [call](Component& c, const std::vector<json>& a, LoadContext& ctx) { call(static_cast<C&>(c), a, ctx); };
            info.ops.push_back(std::move(e));
        }
        insert(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* of(std::type_index type) const;
    // The description of a live component's type; throws for a type never registered.
    const TypeInfo& of(const Component& c) const;

private:
    void insert(TypeInfo info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace vs
