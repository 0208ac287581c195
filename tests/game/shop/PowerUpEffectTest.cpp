// Power-up effects as the catalogue writes them: each kind read and applied, every bad form
// refused with one error that names the file and the key, and the shipped catalogue's effects.
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/Schema.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "tests/game/shop/ShopFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

using Kind = PowerUpEffect::Kind;
using PowerUp = PowerUpHandler::PowerUp;

// Reads one effect through the same FieldIO path the catalogue uses, under a made-up file name and
// key. Both turn up in the text of a LoadError, which is how the bad-form tests can check for
// "catalogue.json: " and 'effect'. The error is not caught here, so a refused form ends the call
// and the caller handles it.
PowerUpEffect readEffect(Engine& engine, const nlohmann::json& j) {
    LoadContext ctx(engine, "catalogue.json");
    ctx.key = "effect";
    // Starting from 9 also exposes a reader that skips a field: the null, TouchOfDeath and
    // ShootFlame rows expect an amount of 0, so the reader has to overwrite it.
    PowerUpEffect effect{Kind::AddBulletChain, 9};  // a refused form must not leave this half-changed
    FieldIO<PowerUpEffect>::read(j, effect, ctx);
    return effect;
}

// One accepted spelling of an effect and the value it must read as. The JSON stays text so that a
// row is plain data, and each test parses it for itself.
struct GoodForm {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* json;
    PowerUpEffect effect;
};
void PrintTo(const GoodForm& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class PowerUpEffectForm : public GameFixture, public ::testing::WithParamInterface<GoodForm> {};

// Checks the reader against the row first, then the writer against the reader, so a failure in the
// first two checks points at reading and one in the last at the round trip.
TEST_P(PowerUpEffectForm, ReadsAndWritesBackTheSame) {
    const GoodForm& row = GetParam();
    const PowerUpEffect effect = readEffect(*engine, nlohmann::json::parse(row.json));
    EXPECT_EQ(effect.kind, row.effect.kind);
    EXPECT_EQ(effect.amount, row.effect.amount);
    // The second read starts from the placeholder again, so a written form that loses its amount
    // cannot pass by inheriting the first result.
    EXPECT_EQ(readEffect(*engine, FieldIO<PowerUpEffect>::write(effect)), effect) << "what is written reads back";
}

// An amount counts as whole by its value, not its spelling: 3.0 reads as 3, while 1.5 is refused
// below. The two switch kinds carry no amount and read as 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, PowerUpEffectForm,
    ::testing::Values(
        GoodForm{"None", "null", {Kind::None, 0}},
        GoodForm{"MaxBullets", R"({"kind": "AddMaxBullets", "amount": 2})", {Kind::AddMaxBullets, 2}},
        GoodForm{"WholeAsFraction", R"({"kind": "AddMaxBullets", "amount": 3.0})", {Kind::AddMaxBullets, 3}},
        GoodForm{"Cooldown", R"({"kind": "ReduceShootCooldown", "amount": 0.1})", {Kind::ReduceShootCooldown, 0.1}},
        GoodForm{"Projectile", R"({"kind": "AddAdditionalProjectile", "amount": 1})", {Kind::AddAdditionalProjectile, 1}},
        GoodForm{"Touch", R"({"kind": "TouchOfDeath"})", {Kind::TouchOfDeath, 0}},
        GoodForm{"Flame", R"({"kind": "ShootFlame"})", {Kind::ShootFlame, 0}},
        GoodForm{"Chain", R"({"kind": "AddBulletChain", "amount": 2})", {Kind::AddBulletChain, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused form. The text in its last field is matched as a substring, so a row can leave out
// the part of the message that depends on how a number is printed.
struct BadForm {
    const char* name;
    const char* json;
    const char* says;  // part of the one error line
};
void PrintTo(const BadForm& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class PowerUpEffectBadForm : public GameFixture, public ::testing::WithParamInterface<BadForm> {};

// The message itself is under test, so the error is caught by hand and its text is searched. An
// exception of another type is not caught here and fails the test through the framework.
TEST_P(PowerUpEffectBadForm, IsOneLoadErrorNamingTheFileAndKey) {
    const BadForm& row = GetParam();
    try {
        readEffect(*engine, nlohmann::json::parse(row.json));
        // Reached only when the read returned normally; without it a form that is wrongly accepted
        // would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_TRUE(what.starts_with("catalogue.json: ")) << what;
        EXPECT_NE(what.find("'effect'"), std::string::npos) << what;
        EXPECT_NE(what.find(row.says), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << "one line: " << what;
    }
}

// The rows sit on the edges of the rules. 3e9 is a whole number but beyond both 1000 and a 32-bit
// int, and 1e39 is a finite double beyond the largest float, about 3.4e38. Zero is just under the
// smallest count, and -0.1 is on the wrong side of the open bound for seconds.
INSTANTIATE_TEST_SUITE_P(
    Rows, PowerUpEffectBadForm,
    ::testing::Values(
        BadForm{"UnknownKind", R"({"kind": "Lightning", "amount": 1})",
                "unknown power-up effect 'Lightning' (known: AddMaxBullets,"},
        BadForm{"KindNotText", R"({"kind": 3})", "expected {\"kind\""},
        BadForm{"NoKind", R"({"amount": 2})", "expected {\"kind\""},
        BadForm{"BareName", R"("AddMaxBullets")", "expected {\"kind\""},
        BadForm{"MissingAmount", R"({"kind": "AddMaxBullets"})", "AddMaxBullets needs an amount"},
        BadForm{"AmountAsText", R"({"kind": "AddMaxBullets", "amount": "2"})", "whole amount from 1 to 1000, got \"2\""},
        BadForm{"FractionalCount", R"({"kind": "AddAdditionalProjectile", "amount": 1.5})",
                "whole amount from 1 to 1000, got 1.5"},
        BadForm{"ZeroCount", R"({"kind": "AddBulletChain", "amount": 0})", "whole amount from 1 to 1000, got 0"},
        BadForm{"CountPastInt", R"({"kind": "AddMaxBullets", "amount": 3e9})", "whole amount from 1 to 1000"},
        BadForm{"NegativeSeconds", R"({"kind": "ReduceShootCooldown", "amount": -0.1})", "seconds above 0, got -0.1"},
        BadForm{"SecondsPastFloat", R"({"kind": "ReduceShootCooldown", "amount": 1e39})", "seconds above 0"},
        BadForm{"AmountForASwitch", R"({"kind": "ShootFlame", "amount": 1})", "ShootFlame takes no amount, got 1"},
        BadForm{"UnknownField", R"({"kind": "TouchOfDeath", "power": 1})", "unknown field 'power' in the TouchOfDeath effect"}),
    [](const auto& info) { return std::string(info.param.name); });

class PowerUpCatalogueRead : public GameFixture {};

// The context starts with the key powerUps, and reading the list must extend it with the index and
// the field. Entry 0 is good and entry 1 has an unknown kind, so the expected place is
// powerUps[1].effect: the index counts from zero.
TEST_F(PowerUpCatalogueRead, ABadEntryNamesItsPlaceInTheList) {
    LoadContext ctx(*engine, "gameplay.json");
    ctx.key = "powerUps";
    std::vector<PowerUp> catalogue;
    const auto entries = nlohmann::json::parse(R"([{"id": 0, "limit": 3, "effect": {"kind": "AddMaxBullets", "amount": 2}},
                                                   {"id": 1, "limit": 3, "effect": {"kind": "Lightning"}}])");
    try {
        FieldIO<std::vector<PowerUp>>::read(entries, catalogue, ctx);
        ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("'powerUps[1].effect'"), std::string::npos) << e.what();
    }
}

class PowerUpEffectApplied : public ShopFixture {};

// Covers the missing target twice: first by calling applyPowerUpEffect directly, which returns the
// problem as text, then through ConfirmPowerUp, which logs it as a warning.
TEST_F(PowerUpEffectApplied, AMissingTargetChangesNothingAndSaysWhichFieldIsUnset) {
    const PowerUpTargets none;
    for (const PowerUpEffect& effect : {PowerUpEffect{Kind::AddMaxBullets, 2}, PowerUpEffect{Kind::ReduceShootCooldown, 0.1},
                                        PowerUpEffect{Kind::AddAdditionalProjectile, 1}, PowerUpEffect{Kind::TouchOfDeath, 0},
                                        PowerUpEffect{Kind::ShootFlame, 0}, PowerUpEffect{Kind::AddBulletChain, 1}}) {
        const std::string problem = applyPowerUpEffect(effect, none);
        EXPECT_TRUE(problem.ends_with("' is not set")) << powerUpKindName(effect.kind) << ": " << problem;
    }
    // Only the bullet is supplied, so the message must name the target that ShootFlame needs and
    // not merely the first one in the list.
    EXPECT_EQ(applyPowerUpEffect({Kind::ShootFlame, 0}, {&bullet(), nullptr, nullptr}), "'controller2D' is not set");
    EXPECT_FALSE(controller().shootFlame);

    catalogue({0});
    // Clears the handler's own reference only. The component still exists, so its maximum can be
    // read afterwards: it must stay at 10, where entry 0 would have made it 12.
    handler().bullet = {};
    LogCapture log;
    handler().ConfirmPowerUp(0);
    EXPECT_EQ(bullet().maxBullets, 10);
    EXPECT_EQ(log.countStartingWith("warning: PowerUpHandler: 'bullet' is not set"), 1);
    EXPECT_TRUE(controller().canMove) << "the visit still ends";
}

// The fixture scene has no entry 9, so the helper builds one whose effect is left at its default.
TEST_F(PowerUpEffectApplied, AnEntryWithoutAnEffectSaysSoOnceAndChangesNothing) {
    catalogue({9});
    LogCapture log;
    handler().ConfirmPowerUp(9);
    EXPECT_EQ(bullet().maxBullets, 10);
    EXPECT_EQ(controller().bulletChain, 1);
    EXPECT_EQ(log.countStartingWith("warning: PowerUpHandler: power-up 9 ('name 9') has no effect in the catalogue; "
                                    "confirming it changes nothing"),
              1);
    // The count of all warnings rules out a second, differently worded one beside the expected
    // line.
    EXPECT_EQ(log.countStartingWith("warning:"), 1);
}

TEST_F(PowerUpEffectApplied, TheShippedCatalogueGivesEachIdTheEffectTheStoreTestsCheck) {
    // Copied by value before the other scene is loaded, because the World looked up afterwards
    // belongs to that scene.
    const std::vector<PowerUp> fixture = handler().powerUps;
    engine->loadSceneNow("gameplay");
    engine->startPending();
    const std::vector<PowerUp>& shipped = object("World").get<PowerUpHandler>()->powerUps;
    // Fatal on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(shipped.size(), fixture.size());
    for (size_t i = 0; i < shipped.size(); ++i) {
        SCOPED_TRACE(shipped[i].powerUpName);
        EXPECT_EQ(shipped[i].id, fixture[i].id);
        // The store tests measure effects with the fixture's catalogue; this equality is what
        // carries their results over to the shipped one. Change an effect in one scene and the
        // other must follow.
        EXPECT_EQ(shipped[i].effect, fixture[i].effect);
        // Two entries that both lack an effect would compare equal above, so None is ruled out
        // separately.
        EXPECT_NE(shipped[i].effect.kind, Kind::None);
    }
}

}  // namespace
