#include "game/level/Generator.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/HeightReached.h"

namespace vs {

namespace {

// A random entry; an empty list ends the floor being built (the engine logs the error).
template <class T>
const T& pick(Random& random, const std::vector<T>& list, const char* listName, int row) {
    if (list.empty())
        throw std::runtime_error(std::string("the list '") + listName + "' is empty: the floor at row " + std::to_string(row) +
                                 " stops here");
    return list[static_cast<size_t>(random.range(0, static_cast<int>(list.size())))];
}

void setSprite(Object& o, const Sprite& sprite) {
    SpriteRenderer* r = o.get<SpriteRenderer>();
    if (!r) throw std::runtime_error("'" + o.name + "' has no SpriteRenderer on its root to take a sprite");
    r->sprite = sprite;
}

}  // namespace

void Generator::describe(Schema<Generator>& s) {
    s.field("maxGeneratedHeight", &Generator::maxGeneratedHeight)
        .field("sideLimitation", &Generator::sideLimitation, inRange<0, 1000>);
    s.field("generatingOffset", &Generator::generatingOffset, inRange<-1000, 1000>).field("defaultObj", &Generator::defaultObj);
    s.field("lastGeneratedFloor", &Generator::lastGeneratedFloor);
    s.field("differenceBetweenFloors", &Generator::differenceBetweenFloors).field("difficulty", &Generator::difficulty);
    s.field("maxDifficulty", &Generator::maxDifficulty).field("difficultyMultiplier", &Generator::difficultyMultiplier);
    s.field("floors", &Generator::floors).field("edgePlatform", &Generator::edgePlatform);
    s.field("edgePlatforms", &Generator::edgePlatforms).field("lastTiles", &Generator::lastTiles);
    s.field("floorEnemies", &Generator::floorEnemies).field("flyingEnemies", &Generator::flyingEnemies);
}

void Generator::onStart() {
    scoring = object().get<HeightReached>();
    if (!scoring) log::warn("Generator on '" + object().name + "': no Scoring on this object, so the shaft does not grow");
}

void Generator::onFrame() {
    const HeightReached* s = scoring.get();
    if (!s) return;
    // Every row the height passed gets its walls, even when a slow frame climbs several metres;
    // a few dozen a frame at most, so a teleport far up never stalls one frame.
    constexpr int kMaxRowsPerFrame = 64;
    const int h = s->heightReached();
    for (int rows = 0; h > maxGeneratedHeight && rows < kMaxRowsPerFrame; ++rows) {
        const int row = ++maxGeneratedHeight;
        // Replaced, not clamped: the first value that reaches the cap stays for the rest of the run.
        if (difficulty < maxDifficulty) difficulty = difficultyMultiplier * static_cast<float>(row);
        Generate(row + generatingOffset);
    }
}

void Generator::Generate(int position) {
    spawnAt(defaultObj, "defaultObj", -sideLimitation, position);
    spawnAt(defaultObj, "defaultObj", sideLimitation, position);
    if (static_cast<float>(position - lastGeneratedFloor) >= difficulty + static_cast<float>(differenceBetweenFloors)) {
        lastGeneratedFloor = position;
        GenerateFloor(position);
    }
}

void Generator::GenerateFloor(int position) {
    Random& random = engine().levelRandom();
    // Both lengths are drawn even when a half-floor is skipped, so the draws stay in step.
    int nLeft = random.range(4, 9);
    int nRight = random.range(4, 9);
    if (random.range(0, 2) == 0) GenerateHalfFloor(position, nLeft, true);
    if (random.range(0, 2) == 0) GenerateHalfFloor(position, nRight, false);

    const TemplateRef& flyer = pick(random, flyingEnemies, "flyingEnemies", position);
    int x = random.range(1 - sideLimitation, sideLimitation - 1);
    int dy = random.range(2, 4);
    spawnAt(flyer, "flyingEnemies", x, position + dy);
}

// A strip of length + 1 tiles hugging one wall, from the floor's row down, with a ledge reaching
// into the shaft from its top. The left ledge reaches further (up to 6 pieces) than the right
// one (up to 4): each side draws its continuation from its own range.
void Generator::GenerateHalfFloor(int position, int length, bool left) {
    Random& random = engine().levelRandom();
    const int S = sideLimitation;
    const int inward = left ? 1 : -1;
    const int stripX = left ? 1 - S : S - 1;
    const int ledgeX = left ? 2 - S : S - 2;
    const int reach = left ? 7 : 5;  // exclusive upper bound of the continuation draw
    for (int i = 0; i <= length; ++i) {
        Object* tile = spawnAt(defaultObj, "defaultObj", stripX, position - i);
        if (i == 0) {
            setSprite(*tile, pick(random, floors, "floors", position));
            spawnAt(edgePlatform, "edgePlatform", ledgeX, position);  // keeps its template sprite
            // A fresh draw at every test: the ledge goes on while n stays below it.
            for (int n = 1; n < random.range(2, reach); ++n) {
                Object* piece = spawnAt(edgePlatform, "edgePlatform", ledgeX + inward * n, position);
                setSprite(*piece, pick(random, edgePlatforms, "edgePlatforms", position));
            }
            if (random.range(0, 2) == 0)
                spawnAt(pick(random, floorEnemies, "floorEnemies", position), "floorEnemies", ledgeX, position + 1);
        }
        if (i == length) setSprite(*tile, pick(random, lastTiles, "lastTiles", position));
    }
}

Object* Generator::spawnAt(const TemplateRef& t, const char* what, int x, int y) {
    if (!t.valid())
        throw std::runtime_error(std::string("'") + what + "' names no template: nothing spawned at row " + std::to_string(y));
    return engine().spawn(*t.templ, {static_cast<float>(x), static_cast<float>(y), 0});
}

}  // namespace vs
