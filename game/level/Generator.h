#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"

namespace vs {

class HeightReached;
class Object;

// Builds the tower shaft row by row above the knight: the two side walls at every new height
// and, every few rows, a floor of up to two half-floors (a wall strip topped by a ledge, with
// standing enemies) and one flying enemy. Sits beside Scoring and follows its maxHeight. What it
// spawns stands free; clean-up zones remove it.
class Generator : public Component {
public:
    static void describe(Schema<Generator>& s);

    Ref<HeightReached> scoring;  // the Scoring on this object, found at the start
    int maxGeneratedHeight = 0;  // greatest height a row has been built for
    int sideLimitation = 0;      // the walls stand at x = -sideLimitation and +sideLimitation
    int generatingOffset = 0;    // how far above the greatest height the new row goes
    TemplateRef defaultObj;      // the wall tile (sprite renderer on its root)
    int lastGeneratedFloor = 0;  // row of the last floor built
    int differenceBetweenFloors = 0;
    float difficulty = 0;               // extra rows between floors; grows with height
    float maxDifficulty = 0;            // difficulty stops being recomputed once it is not below this
    float difficultyMultiplier = 0;     // difficulty per unit of height
    std::vector<Sprite> floors;         // top tile of a half-floor strip
    TemplateRef edgePlatform;           // one ledge piece (sprite renderer on its root)
    std::vector<Sprite> edgePlatforms;  // ledge pieces after the first
    std::vector<Sprite> lastTiles;      // bottom tile of a half-floor strip
    std::vector<TemplateRef> floorEnemies;
    std::vector<TemplateRef> flyingEnemies;

    void onStart() override;
    void onFrame() override;

private:
    void Generate(int position);
    void GenerateFloor(int position);
    void GenerateHalfFloor(int position, int length, bool left);
    Object* spawnAt(const TemplateRef& t, const char* what, int x, int y);
};

}  // namespace vs
