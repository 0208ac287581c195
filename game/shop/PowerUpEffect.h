#pragma once
#include <string>

#include "engine/data/FieldIO.h"

namespace vs {

class Bullet;
class CharacterController2D;
class PlayerActivePowerUps;

// What confirming a catalogue entry does to the knight, as the catalogue writes it:
//   "effect": { "kind": "AddMaxBullets", "amount": 2 }    or    "effect": { "kind": "ShootFlame" }
// Kinds that raise a count take a whole amount of at least 1, the shot-period cut takes seconds
// above 0, and the two switches take no amount. An entry without an effect changes nothing.
struct PowerUpEffect {
    enum class Kind {
        None,
        AddMaxBullets,
        ReduceShootCooldown,
        AddAdditionalProjectile,
        TouchOfDeath,
        ShootFlame,
        AddBulletChain
    };
    Kind kind = Kind::None;
    double amount = 0;

    bool operator==(const PowerUpEffect&) const = default;
};

// The knight's components an effect changes; any may be missing.
struct PowerUpTargets {
    Bullet* bullet = nullptr;
    CharacterController2D* controller2D = nullptr;
    PlayerActivePowerUps* playerActivePowerUps = nullptr;
};

// The kind's name as the catalogue writes it ("" for none).
std::string powerUpKindName(PowerUpEffect::Kind kind);

// Applies the effect once. A target it needs that is missing is named in the returned text, and
// nothing is changed; empty when it was applied.
std::string applyPowerUpEffect(const PowerUpEffect& effect, const PowerUpTargets& targets);

template <>
struct FieldIO<PowerUpEffect> {
    // An unknown kind, a missing, surplus or bad amount is a load error naming the file and key.
    static void read(const json& j, PowerUpEffect& out, LoadContext& ctx);
    static json write(const PowerUpEffect& effect);
};

}  // namespace vs
