// The fixture tower of tests/fixtures/level: a "World" with Scoring and a PatternGenerator whose
// stage template builds test images into marker objects.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "game/GameModules.h"
#include "game/RegisterGame.h"
#include "game/level/PatternGenerator.h"
#include "game/level/StageGenerator.h"
#include "game/scores/Scoring.h"
#include "tests/game/GameFixture.h"

namespace vs::test {

class PatternFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerGameTypes();
        log = std::make_unique<LogCapture>();
        engine = std::make_unique<GameEngine>(EngineConfig{VS_FIXTURES "/level", {}, 7, true});
        engine->loadSceneNow("tower");
    }
    void TearDown() override {
        engine.reset();
        log.reset();
    }

    Object& world() { return *engine->find("World"); }
    PatternGenerator& generator() { return *world().get<PatternGenerator>(); }
    Scoring& scoring() { return *world().get<Scoring>(); }
    // A stand-in catalogue of this many power-ups; the count can change during the test.
    void catalogue(const int& entries) {
        generator().catalogueSize = [&entries] { return entries; };
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0f / 60.0f);
    }
    // The stage objects of the tower by the height of their bottom row.
    std::map<int, std::vector<StageGenerator*>> stagesByHeight() {
        std::map<int, std::vector<StageGenerator*>> out;
        for (StageGenerator* s : engine->findComponents<StageGenerator>())
            out[static_cast<int>(s->transform().position().y)].push_back(s);
        return out;
    }
    std::vector<int> storeHeights() {
        std::vector<int> out;
        for (auto& [y, stages] : stagesByHeight())
            if (stages.size() == 3) out.push_back(y);
        return out;
    }
    int linesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& l : log->lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Engine> engine;
};

}  // namespace vs::test
