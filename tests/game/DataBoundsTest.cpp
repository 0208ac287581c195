// The game's counts and capacities are bounded where they are read: a scene or template that asks
// for a billion bullets is one error line naming the file and the key, not a hang.
#include <fstream>

#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// One row of the table: a component's key, a value past its bound, and a fragment the error must
// contain.
struct BoundCase {
    const char* component;
    const char* field;
    // Pasted into the scene unquoted, so it may be a number, an object or an array.
    const char* value;  // as JSON
    const char* expected;
};

class DataBoundsTest : public GameFixture {};

// Each row becomes a scene with one object and one component, so the key under test is the only
// thing set on it.
TEST_F(DataBoundsTest, CountsAndCapacitiesOutOfRangeFailTheLoadNamingFileAndKey) {
    const BoundCase cases[] = {
        {"Bullet", "maxBullets", "1e9", "'maxBullets': must be from 0 to 1000"},
        {"Bullet", "bullets", "-5", "'bullets': must be from 0 to 1000"},
        {"Bullet", "numberOfProjectiles", "1000000", "'numberOfProjectiles': must be from 0 to 100"},
        {"Hearts", "maxHearts", "2000000000", "'maxHearts': must be from 0 to 100"},
        {"Enemy", "bullets", "1000000", "'bullets': must be from 0 to 1000"},
        {"CharacterController2D", "bulletChain", "1000000", "'bulletChain': must be from 0 to 100"},
        {"CharacterController2D", "shotShake", R"({"shakes": 100000000})", "'shotShake.shakes': must be from 0 to 1000"},
        {"Leaderboard", "rows", "1000000", "'rows': must be from 0 to 100"},
        {"PatternGenerator", "patternHeight", "100000", "'patternHeight': must be from 0 to 1000"},
        {"Generator", "generatingOffset", "1000000000", "'generatingOffset': must be from -1000 to 1000"},
        {"PowerUpHandler", "powerUps", R"([{"effect": {"kind": "AddMaxBullets", "amount": 2147483647}}])",
         "AddMaxBullets takes a whole amount from 1 to 1000"},
    };
    const std::filesystem::path scene = dataDir() / "bounds.json";
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the load. The first row gives
        // {"objects":[{"name":"A","components":[{"type":"Bullet","maxBullets":1e9}]}]}.
        std::ofstream(scene, std::ios::trunc) << R"({"objects":[{"name":"A","components":[{"type":")" << c.component << R"(",")"
                                              << c.field << R"(":)" << c.value << "}]}]}";
        try {
            engine->loadSceneNow(scene.string());
            // Reached only if the load accepted the value. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            // Both parts are searched for separately, which leaves the wording between the path
            // and the key free to change.
            EXPECT_NE(what.find(scene.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
    // A template's value meets the same bound, and the error names the scene that used it.
    std::ofstream(scene, std::ios::trunc)
        << R"({"physics":{"layers":{"8":"Floor","9":"Player","10":"Projectile"}},)"
        << R"("objects":[{"name":"Knight","template":"knight","components":[{"type":"Bullet","maxBullets":1000000000}]}]})";
    // Here the object takes its parts from a template and the scene sets maxBullets on its Bullet.
    // The expected text begins with the object and the component, so the message must lead to the
    // place as well as the key.
    try {
        engine->loadSceneNow(scene.string());
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("object 'Knight', component Bullet, 'maxBullets': must be from 0 to 1000"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
