#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"

namespace vs {

class PatternGenerator;

// One row of the colour table: pixels of exactly this colour become copies of `prefab`, or of the
// fallback record's template while the knight has not yet climbed `minHeight` metres.
struct ColorToPrefab {
    static void describe(Schema<ColorToPrefab>& s) {
        s.field("color", &ColorToPrefab::color).field("prefab", &ColorToPrefab::prefab);
        s.field("minHeight", &ColorToPrefab::minHeight);
    }
    Color color{0, 0, 0, 0};
    TemplateRef prefab;
    float minHeight = 0;
};

// The carrier of one pattern: picks one of its images and spawns, as its own children, one object
// per pixel and matching colour record, at the pixel's column and row.
class StageGenerator : public Component {
public:
    static void describe(Schema<StageGenerator>& s);

    Ref<PatternGenerator> patternGenerator;
    std::vector<Image> maps;         // ordinary patterns
    std::vector<Image> storeMaps;    // the middle piece of a store pattern
    std::vector<Image> stores;       // the side pieces of a store pattern
    std::vector<Image> openingMaps;  // the first pattern, behind the start menu; `maps` when empty
    // The ordinary patterns that follow the first, one each in this order (stores come between
    // as usual): the first floors' lesson. `maps` take over once they are used up.
    std::vector<Image> lessonMaps;
    std::vector<ColorToPrefab> colorMappings;
    ColorToPrefab defaultPrefab;
    std::string builtFrom;  // the image this stage was built from ("patterns/p07"); empty before

    // Picks an image from `stores` (both flags), `storeMaps` (store only) or `maps` and builds it.
    void getMapAndGeneratePattern(bool isStore, bool storeInSide);
    // Builds the tower's first pattern from `openingMaps` (or `maps` when there are none).
    void generateOpening();
    // Builds lesson pattern `index` (0 first); false, building nothing, once they are used up.
    bool generateLesson(size_t index);

private:
    void build(const std::vector<Image>& list, const char* listName, bool sidePiece);
    void buildImage(const std::vector<Image>& list, const char* listName, size_t index, bool sidePiece);
    void GenerateTile(const Image& image, int x, int y);
    // False (with a warning) when the image cannot serve as a pattern of this tower.
    bool usable(const Image& image, const char* listName, size_t index, bool sidePiece);
    void warnOnce(const std::string& key, const std::string& text);
};

}  // namespace vs
