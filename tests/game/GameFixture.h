// The real gameplay scene run in-process: a data folder of its own per test, 1/60 s frames.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UiInput.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/combat/Bullet.h"
#include "game/player/CharacterController2D.h"
#include "game/run/World.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace vs::test {

class GameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        registerEngineTypes();
        registerGameTypes();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_SOURCE_ASSETS, dataDir_, 1, true});
        // Offline unless a test starts a server of its own: whatever listens on this machine's
        // default port stays out of the game's tests.
        engine->settings().setString("scoreServer", "");
    }
    void TearDown() override { engine.reset(); }

    // Loads the gameplay scene and presses START; a first-time player gets the tutorial instead
    // of the HUD (and so has no on-screen controls yet).
    void startRun(bool tutorialSeen = true) {
        if (tutorialSeen) engine->settings().setInt("tutorialShown", 1);
        engine->loadSceneNow("gameplay");
        engine->startPending();
        world().GameStart();
    }

    // The tower's enemies, gone: for checks that a kill would muddle (a projectile hitting one).
    void clearEnemies() {
        for (Object* enemy : engine->findAllWithTag("Enemy")) engine->destroy(enemy);
        step();
    }

    Object& object(const char* name) {
        Object* o = engine->find(name);
        if (!o) throw std::runtime_error(std::string("no active object '") + name + "'");
        return *o;
    }
    // Active, parents and all (find skips the rest).
    bool shown(const char* name) { return engine->find(name) != nullptr; }
    World& world() { return *object("World").get<World>(); }
    Object& knight() { return object("Knight"); }
    CharacterController2D& controller() { return *knight().get<CharacterController2D>(); }
    Bullet& bullet() { return *knight().get<Bullet>(); }
    RigidBody& body() { return *knight().get<RigidBody>(); }
    Vec3 knightAt() { return knight().transform.position(); }

    // The on-screen controls, as a finger holds them.
    void hold(const char* control) { ASSERT_TRUE(UiInput::pressControl(*engine, control)) << control; }
    void letGo(const char* control) { UiInput::releaseControl(*engine, control); }

    void step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) engine->frame(dt);
    }
    // Frames until the knight stands on the floor (he starts just above it).
    void settle(float dt = kFrame) {
        for (int i = 0; i < 30 && !controller().m_Grounded; ++i) step(1, dt);
        ASSERT_TRUE(controller().m_Grounded);
    }

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    TempDir dataDir_{"game"};  // declared before the engine: made before it and removed after it

protected:
    std::unique_ptr<Engine> engine;
};

using test::LogCapture;

}  // namespace vs::test
