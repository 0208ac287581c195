/*
 * Reads, writes and applies power-up effects, all driven by one table, kKinds, with a row for each
 * effect kind it knows. Reading turns JSON into a kind and an amount and refuses what the row does
 * not allow; applying finds the row again, checks that the target it names is set, and calls its
 * function on that target. The casts in the table rely on the checks made in reading, so an effect
 * built elsewhere must keep the same ranges.
 */
#include "game/shop/PowerUpEffect.h"

#include <climits>
#include <cmath>

#include "game/combat/Bullet.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "game/player/CharacterController2D.h"

namespace vs {

namespace {

using Kind = PowerUpEffect::Kind;

enum class Amount { None, Count, Seconds };
enum class Target { Bullet, Controller, ActivePowerUps };

// One effect kind: its name in the catalogue, what amount it takes, which target it changes and how.
struct KindRow {
    Kind kind;
    const char* name;
    Amount amount;
    Target target;
    // Called without any check of its own: the lambdas dereference the pointer that target names,
    // so the two must agree in every row.
    void (*apply)(const PowerUpTargets& t, double amount);
};

// A 32-bit total that starts near 0 takes over two million additions of 1000 before it overflows.
constexpr int kMaxCount = 1000;
int count(double amount) { return static_cast<int>(amount); }

// The reader admits only whole counts within int range and seconds finite as floats: these casts stay in range.
constexpr KindRow kKinds[] = {
    {Kind::AddMaxBullets, "AddMaxBullets", Amount::Count, Target::Bullet,
     [](const PowerUpTargets& t, double a) { t.bullet->AddMaxBullets(count(a), false); }},
    {Kind::ReduceShootCooldown, "ReduceShootCooldown", Amount::Seconds, Target::Controller,
     [](const PowerUpTargets& t, double a) { t.controller2D->ReduceShootCooldown(static_cast<float>(a)); }},
    {Kind::AddAdditionalProjectile, "AddAdditionalProjectile", Amount::Count, Target::Bullet,
     [](const PowerUpTargets& t, double a) { t.bullet->AddAdditionalProjectile(count(a)); }},
    {Kind::TouchOfDeath, "TouchOfDeath", Amount::None, Target::ActivePowerUps,
     [](const PowerUpTargets& t, double) { t.playerActivePowerUps->touchOfDeath = true; }},
    {Kind::ShootFlame, "ShootFlame", Amount::None, Target::Controller,
     [](const PowerUpTargets& t, double) { t.controller2D->shootFlame = true; }},
    {Kind::AddBulletChain, "AddBulletChain", Amount::Count, Target::Controller,
     [](const PowerUpTargets& t, double a) { t.controller2D->bulletChain += count(a); }},
};

// Null for a kind without a row; callers take that as no effect, not as an error.
const KindRow* rowOf(Kind kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The PowerUpHandler field that names the component, for the message when it is missing.
const char* missingTarget(Target target, const PowerUpTargets& t) {
    switch (target) {
        case Target::Bullet: return t.bullet ? nullptr : "bullet";
        case Target::Controller: return t.controller2D ? nullptr : "controller2D";
        case Target::ActivePowerUps: return t.playerActivePowerUps ? nullptr : "playerActivePowerUps";
    }
    return nullptr;
}

std::string kindList() {
    std::string names;
    for (const KindRow& row : kKinds) names += std::string(names.empty() ? "" : ", ") + row.name;
    return names;
}

}  // namespace

std::string powerUpKindName(Kind kind) {
    const KindRow* row = rowOf(kind);
    return row ? row->name : "";
}

// Returns an empty string on success and also when the kind has no row; otherwise a message such
// as "'bullet' is not set", with nothing changed.
std::string applyPowerUpEffect(const PowerUpEffect& effect, const PowerUpTargets& targets) {
    const KindRow* row = rowOf(effect.kind);
    if (!row) return {};
    if (const char* missing = missingTarget(row->target, targets)) return std::string("'") + missing + "' is not set";
    row->apply(targets, effect.amount);
    return {};
}

// The code after each ctx.fail counts on it not returning: row, for one, is dereferenced below.
// out is written only on null or at the very end, so a refused value leaves it as it was.
void FieldIO<PowerUpEffect>::read(const json& j, PowerUpEffect& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string())
        ctx.fail("expected {\"kind\": NAME, \"amount\": N} with a kind of " + kindList() + ", got " + excerpt(j));
    const std::string name = j["kind"].get<std::string>();
    const KindRow* row = nullptr;
    for (const KindRow& r : kKinds)
        if (name == r.name) row = &r;
    if (!row) ctx.fail("unknown power-up effect '" + name + "' (known: " + kindList() + ")");
    for (auto& [key, value] : j.items())
        if (key != "kind" && key != "amount") ctx.fail("unknown field '" + key + "' in the " + name + " effect");

    PowerUpEffect read{row->kind, 0};
    const bool hasAmount = j.contains("amount");
    if (row->amount == Amount::None) {
        if (hasAmount) ctx.fail(name + " takes no amount, got " + excerpt(j["amount"]));
    } else {
        if (!hasAmount) ctx.fail(name + " needs an amount");
        const json& a = j["amount"];
        // NAN fails every comparison, so a value that is no number is refused by the range tests
        // below. For a count, 3 passes while 0, 2.5 and 1001 do not.
        const double v = a.is_number() ? a.get<double>() : NAN;
        // At most kMaxCount: each choice adds it again, and the sums must stay far from overflowing.
        if (row->amount == Amount::Count && !(v >= 1 && v <= kMaxCount && v == std::floor(v)))
            ctx.fail(name + " takes a whole amount from 1 to " + std::to_string(kMaxCount) + ", got " + excerpt(a));
        // Tested as a float because that is what apply passes on: 1e39 is finite as a double but
        // not as a float.
        if (row->amount == Amount::Seconds && !(v > 0 && std::isfinite(static_cast<float>(v))))
            ctx.fail(name + " takes an amount of seconds above 0, got " + excerpt(a));
        read.amount = v;
    }
    out = read;
}

json FieldIO<PowerUpEffect>::write(const PowerUpEffect& effect) {
    const KindRow* row = rowOf(effect.kind);
    if (!row) return nullptr;
    json j = {{"kind", row->name}};
    // Written as an integer, so that 3 comes out as 3 and not 3.0.
    if (row->amount == Amount::Count) j["amount"] = count(effect.amount);
    if (row->amount == Amount::Seconds) j["amount"] = effect.amount;
    return j;
}

}  // namespace vs
