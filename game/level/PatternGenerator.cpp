/*
 * Stacks the tower one pattern at a time and leaves the pixels to StageGenerator. onStart places
 * the first pattern, then onFrame compares the knight's height with the bottom of the topmost
 * pattern, kept in maxGeneratedHeight, and adds at most one pattern per frame. Store spacing and
 * difficulty are worked out from that same bottom. Stages come from spawnStage, which links them
 * to this component before an image is built, because a stage reads the pattern size, the knight's
 * height and the warning record through that link.
 */
#include "game/level/PatternGenerator.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/level/HeightReached.h"
#include "game/level/PowerUpCatalogue.h"
#include "game/level/StageGenerator.h"

namespace vs {

void PatternGenerator::describe(Schema<PatternGenerator>& s) {
    s.field("scoring", &PatternGenerator::scoring).field("maxGeneratedHeight", &PatternGenerator::maxGeneratedHeight);
    s.field("patternWidth", &PatternGenerator::patternWidth, inRange<0, 1000>);
    s.field("patternHeight", &PatternGenerator::patternHeight, inRange<0, 1000>);
    s.field("difficulty", &PatternGenerator::difficulty).field("maxDifficulty", &PatternGenerator::maxDifficulty);
    s.field("difficultyMultiplier", &PatternGenerator::difficultyMultiplier);
    s.field("sideStartingPosition", &PatternGenerator::sideStartingPosition);
    s.field("stageGenerator", &PatternGenerator::stageGenerator);
    s.field("nextStoreHeight", &PatternGenerator::nextStoreHeight);
    s.field("storePerPattern", &PatternGenerator::storePerPattern);
    s.field("firstStoreHeight", &PatternGenerator::firstStoreHeight);
}

// Asking also records the key: insert reports false in `second` when the set already holds it, so
// a caller that gets true should log at once.
bool PatternGenerator::firstWarning(const std::string& key) { return warned_.insert(key).second; }

void PatternGenerator::onCreate() {
    World = engine().findWithTag("World");
    if (Object* world = World.get()) PowerUpHandler = world->get<PowerUpCatalogue>();
    // A scene without a PowerUpHandler has an empty catalogue: it never gets a store.
    catalogueSize = [this] {
        // Resolved at each call, so the store decision uses the catalogue as it stands when a
        // pattern is due.
        const PowerUpCatalogue* handler = PowerUpHandler.get();
        return handler ? handler->powerUpsOnOffer() : 0;
    };
}

void PatternGenerator::onStart() {
    scoring = object().get<HeightReached>();
    if (!scoring)
        log::warn("PatternGenerator on '" + object().name +
                  "': no Scoring on this object, so the tower is built as if the knight stayed at 0 m");
    if (patternHeight < 1 || patternWidth < 1) {
        // A pattern of no height would be stacked at the same place every frame.
        log::error("PatternGenerator on '" + object().name + "': patternWidth and patternHeight must be at least 1 (" +
                   std::to_string(patternWidth) + "x" + std::to_string(patternHeight) + "); no tower is built");
        enabled = false;
        return;
    }
    // With storePerPattern 5 and 16 rows the first store is due at 80, unless firstStoreHeight
    // overrides it.
    nextStoreHeight = firstStoreHeight > 0 ? firstStoreHeight : storePerPattern * static_cast<float>(patternHeight);
    // The first pattern is never a store; it is drawn from the calm opening patterns when the
    // stage has any, so nothing fires behind the start menu.
    spawnStage({-sideStartingPosition, static_cast<float>(maxGeneratedHeight)}).generateOpening();
}

void PatternGenerator::onFrame() {
    const int H = patternHeight;
    int reached = scoring ? scoring->heightReached() : 0;
    // With H = 16 and a first pattern at 0, height 0 passes this test once and builds 16; height 1
    // then builds 32, and height 17 builds 48.
    if (reached <= maxGeneratedHeight - H) return;
    maxGeneratedHeight += H;
    const int B = maxGeneratedHeight;
    bool isStore = false;
    // While the catalogue is empty the due height stays put, so an overdue store is built with the
    // first pattern after entries appear. The next due height counts from the store actually
    // built, not from the one planned.
    if (nextStoreHeight <= static_cast<float>(B) && catalogueSize && catalogueSize() > 0) {
        isStore = true;
        nextStoreHeight = static_cast<float>(B) + storePerPattern * static_cast<float>(H);
    }
    if (difficulty < maxDifficulty) difficulty = difficultyMultiplier * static_cast<float>(B);
    Generate(B, isStore);
}

StageGenerator& PatternGenerator::spawnStage(Vec3 position) {
    if (!stageGenerator.valid()) throw std::runtime_error("no \"stageGenerator\" template is set, so no pattern is built");
    Object* stage = engine().spawn(*stageGenerator.templ, position);
    auto* generator = stage->get<StageGenerator>();
    // The stage is already in the scene here, so it is destroyed before the throw rather than left
    // behind empty.
    if (!generator) {
        engine().destroy(stage);
        throw std::runtime_error("the stage template '" + stageGenerator.templ->name + "' has no StageGenerator");
    }
    generator->patternGenerator = this;
    return *generator;
}

void PatternGenerator::Generate(int position, bool isStore) {
    const float s = sideStartingPosition;
    const float y = static_cast<float>(position);
    StageGenerator& middle = spawnStage({-s, y});
    if (isStore) {
        // Only ordinary patterns reach generateLesson, so a store between two lessons does not use
        // one up.
        middle.getMapAndGeneratePattern(true, false);
    } else if (!middle.generateLesson(lessonsBuilt_++)) {
        middle.getMapAndGeneratePattern(false, false);
    }
    if (!isStore) return;
    // With s = 6.5 and width 14 the middle's columns run from -6.5 to 6.5, and the side pieces
    // start at -7.5 and 7.5, each picking its own image.
    StageGenerator& left = spawnStage({-1 - s, y});
    left.getMapAndGeneratePattern(true, true);
    left.transform().setLocalScale({-1, 1, 1});  // mirrors the piece: its column x lands at -1 - s - x
    spawnStage({static_cast<float>(patternWidth) - s, y}).getMapAndGeneratePattern(true, true);
}

}  // namespace vs
