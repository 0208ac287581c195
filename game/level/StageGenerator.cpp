/*
 * Turns one image into one pattern of the tower. A public call chooses a list, build draws a
 * random entry from it (a lesson is taken by index instead), usable checks the size, and
 * GenerateTile spawns children of this stage for each pixel that is not fully transparent.
 * patternGenerator has to be set before building: it supplies the expected size, the knight's
 * height and the memory of warnings already given. Without it sizes go unchecked, the height
 * counts as 0 and warnings repeat.
 */
#include "game/level/StageGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/level/HeightReached.h"
#include "game/level/PatternGenerator.h"

namespace vs {

namespace {

// Built digit by digit: no fixed buffer for the compiler to doubt, and out-of-range channels clamp.
std::string hexColour(Color c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (float v : {c.r, c.g, c.b, c.a}) {
        // Rounded to the nearest step, then split into two hex digits: 0.5 gives 127.5, which
        // rounds to 128 and prints as "80". Alpha is included, so opaque orange (1, 0.5, 0, 1)
        // reads "#ff8000ff".
        const int byte = std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Relative to the assets folder, as the stage template names it.
std::string fileOf(const Image& image) { return image.name() + ".png"; }

// Appended piece by piece: GCC 12 at -O3 misreads `"(" + std::to_string(x)` as an overflow.
std::string pixelText(int x, int y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ")";
    return text;
}

}  // namespace

void StageGenerator::describe(Schema<StageGenerator>& s) {
    s.field("patternGenerator", &StageGenerator::patternGenerator);
    s.field("maps", &StageGenerator::maps).field("storeMaps", &StageGenerator::storeMaps);
    s.field("stores", &StageGenerator::stores).field("openingMaps", &StageGenerator::openingMaps);
    s.field("lessonMaps", &StageGenerator::lessonMaps).field("builtFrom", &StageGenerator::builtFrom);
    s.field("colorMappings", &StageGenerator::colorMappings).field("defaultPrefab", &StageGenerator::defaultPrefab);
    s.op("getMapAndGeneratePattern", &StageGenerator::getMapAndGeneratePattern);
    s.op("generateOpening", &StageGenerator::generateOpening);
}

void StageGenerator::warnOnce(const std::string& key, const std::string& text) {
    // The record of keys lives in the PatternGenerator because each stage builds a single pattern,
    // and a record kept here would start afresh with the next one.
    PatternGenerator* pg = patternGenerator.get();
    if (!pg || pg->firstWarning(key)) log::warn(text);
}

bool StageGenerator::usable(const Image& image, const char* listName, size_t index, bool sidePiece) {
    if (!image.image) {
        // There is no image name to build a key from, so the list name and index identify the
        // entry.
        warnOnce(std::string(listName) + "#" + std::to_string(index), "stage '" + object().name + "': entry " +
                                                                          std::to_string(index) + " of \"" + listName +
                                                                          "\" names no image; this pattern is left empty");
        return false;
    }
    PatternGenerator* pg = patternGenerator.get();
    if (!pg) return true;
    // Side pieces may reach any distance out from the tower; every image must stack on the next.
    int wantWidth = sidePiece ? image.width() : pg->patternWidth;
    int wantHeight = pg->patternHeight;
    if (image.width() == wantWidth && image.height() == wantHeight) return true;
    // The first pixel where image and pattern disagree: past the pattern's edge, or missing.
    int w = image.width(), h = image.height();
    // Width is judged first. For a 14x16 pattern, a 15x16 image reports pixel (14, 0) as outside,
    // and a 14x12 image reports (0, 12) as missing.
    int x = w != wantWidth ? std::min(w, wantWidth) : 0;
    int y = w != wantWidth ? 0 : std::min(h, wantHeight);
    bool outside = w != wantWidth ? w > wantWidth : h > wantHeight;
    warnOnce(image.name() + "#size",
             fileOf(image) + " is " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                 " pixels but a pattern is " + std::to_string(wantWidth) + "x" + std::to_string(wantHeight) + " (pixel " +
                 pixelText(x, y) + (outside ? " lies outside it" : " is missing") + "); this pattern is left empty");
    return false;
}

void StageGenerator::getMapAndGeneratePattern(bool isStore, bool storeInSide) {
    // storeInSide counts only together with isStore; on its own it still selects `maps`.
    const bool sidePiece = isStore && storeInSide;
    const char* listName = sidePiece ? "stores" : (isStore ? "storeMaps" : "maps");
    const std::vector<Image>& list = sidePiece ? stores : (isStore ? storeMaps : maps);
    build(list, listName, sidePiece);
}

void StageGenerator::generateOpening() {
    if (openingMaps.empty())
        getMapAndGeneratePattern(false, false);
    else
        build(openingMaps, "openingMaps", false);
}

bool StageGenerator::generateLesson(size_t index) {
    // The result tells whether the index was in the list, not whether tiles were spawned. An image
    // refused by usable still returns true, so its place stays empty and no ordinary map fills it.
    if (index >= lessonMaps.size()) return false;
    buildImage(lessonMaps, "lessonMaps", index, false);
    return true;
}

void StageGenerator::buildImage(const std::vector<Image>& list, const char* listName, size_t index, bool sidePiece) {
    const Image& image = list[index];
    if (!usable(image, listName, index, sidePiece)) return;
    // Set only after the check, so a stage whose image was refused keeps the value it had.
    builtFrom = image.name();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) GenerateTile(image, x, y);
}

void StageGenerator::build(const std::vector<Image>& list, const char* listName, bool sidePiece) {
    // Tested before the draw, since an empty list has no index to pick.
    if (list.empty())
        throw std::runtime_error("stage '" + object().name + "': its image list \"" + listName +
                                 "\" is empty, so this pattern is not built");
    // The upper bound is the list size, so five images give picks 0 to 4. An unusable pick is not
    // drawn again.
    const int pick = engine().levelRandom().range(0, static_cast<int>(list.size()));
    buildImage(list, listName, static_cast<size_t>(pick), sidePiece);
}

void StageGenerator::GenerateTile(const Image& image, int x, int y) {
    const Color colour = image.pixel(x, y);
    if (colour.a == 0) return;  // an empty cell, whatever the table says about transparency
    PatternGenerator* pg = patternGenerator.get();
    const HeightReached* scoring = pg ? pg->scoring.get() : nullptr;
    // The knight's greatest height decides, not the height of the pattern being built.
    const float reached = scoring ? static_cast<float>(scoring->heightReached()) : 0.0f;
    bool matched = false;
    // The loop does not stop at a match: several records of the same colour each spawn their own
    // object in the cell.
    for (const ColorToPrefab& record : colorMappings) {
        if (!(record.color == colour)) continue;
        // Set before the template is checked, so a known colour with no template gets only the
        // template warning, not the unmatched one as well.
        matched = true;
        // With minHeight 50, a knight who has reached 30 gets the fallback and one who has reached
        // 50 gets the record's own prefab. Only the template of defaultPrefab is used; its colour
        // and minHeight play no part here.
        const TemplateRef& chosen = record.minHeight <= reached ? record.prefab : defaultPrefab.prefab;
        if (!chosen.valid()) {
            warnOnce(image.name() + hexColour(colour) + "#template",
                     "stage '" + object().name + "': colour " + hexColour(colour) + " at pixel " + pixelText(x, y) + " of " +
                         fileOf(image) + " has no template to spawn" +
                         (&chosen == &defaultPrefab.prefab ? " (\"defaultPrefab\" is not set)" : "") + "; the cell stays empty");
            continue;
        }
        Vec3 at = transform().position() + Vec3{static_cast<float>(x), static_cast<float>(y), 0};
        Object* spawned = engine().spawn(*chosen.templ, at, &object());
        // The local position is the pixel's column and row, so row 0 is the bottom of the pattern.
        // Tile::scale relies on this: it mirrors tiles whose local x is above 6. In a stage at
        // (-6.5, 32), pixel (3, 2) sits at local (3, 2) and world (-3.5, 34).
        spawned->transform.setLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
    }
    if (!matched)
        warnOnce(image.name() + hexColour(colour), fileOf(image) + ": colour " + hexColour(colour) + " at pixel " +
                                                       pixelText(x, y) +
                                                       " matches no record of \"colorMappings\"; such cells stay empty");
}

}  // namespace vs
