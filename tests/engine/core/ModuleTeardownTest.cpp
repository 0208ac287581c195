// A torn-down engine takes its modules with it, last added first: a module gone is found no
// more by what is still going (an earlier module finishing its work in its teardown).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"

using namespace vs;

namespace {

struct Later : Module {};

struct Earlier : Module {
    Engine* engine = nullptr;
    bool* laterFound = nullptr;
    void start(Engine& e) override { engine = &e; }
    ~Earlier() override { *laterFound = engine->findModule<Later>() != nullptr; }
};

TEST(ModuleTeardownTest, AModuleGoneIsFoundNoMore) {
    bool laterFound = true;
    {
        Engine engine(EngineConfig{});
        engine.add(std::make_unique<Earlier>()).laterFound = &laterFound;
        engine.add(std::make_unique<Later>());
        ASSERT_NE(engine.findModule<Later>(), nullptr);
    }
    EXPECT_FALSE(laterFound);
}

}  // namespace
