#pragma once
#include <functional>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"

namespace vs {

class HeightReached;
class PowerUpCatalogue;
class StageGenerator;

// Builds the tower out of patterns as the knight climbs: one pattern of `patternHeight` rows at a
// time, kept at least a whole pattern above his greatest height, with a store pattern (three
// pieces side by side) every `storePerPattern` patterns while the power-up catalogue has entries.
class PatternGenerator : public Component {
public:
    static void describe(Schema<PatternGenerator>& s);

    Ref<HeightReached> scoring;  // the Scoring on this object, found at the start
    int patternWidth = 14;
    int patternHeight = 16;
    float difficulty = 0;  // read by patrolling enemies as a speed factor
    float maxDifficulty = 0;
    float difficultyMultiplier = 0;
    float sideStartingPosition = 6.5f;
    TemplateRef stageGenerator;
    float storePerPattern = 0;
    // Pattern bottom of the first store; 0 spaces it like the others (storePerPattern patterns up).
    // A newcomer meets a shop early this way, and the later ones keep their spacing.
    float firstStoreHeight = 0;

    // The number of power-ups still on offer (PowerUpHandler.powerUps); no store is built while it
    // is 0. Set when the component is created; a test may put a stand-in catalogue here.
    std::function<int()> catalogueSize;

    int generatedHeight() const { return maxGeneratedHeight; }
    float storeDueHeight() const { return nextStoreHeight; }
    // True the first time a key is seen in this run: a faulty pattern image warns once, not at
    // every pattern that uses it.
    bool firstWarning(const std::string& key);

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    void Generate(int position, bool isStore);
    StageGenerator& spawnStage(Vec3 position);

    int maxGeneratedHeight = 0;
    float nextStoreHeight = 0;
    size_t lessonsBuilt_ = 0;              // ordinary patterns built after the first: the lesson's place
    ObjectRef World;                       // the object tagged "World"
    Ref<PowerUpCatalogue> PowerUpHandler;  // its catalogue of power-ups; none in a scene without a shop
    std::set<std::string> warned_;
};

}  // namespace vs
