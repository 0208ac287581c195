#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/render/Sprite.h"

namespace vs {

class SpriteRenderer;

// A pattern tile that dresses itself once its pattern is built: mirrors itself in the right half
// of the pattern, feels for "Floor" colliders on its four sides with short rays, and takes a side
// or corner sprite, or turns its picture a quarter, by which sides are covered.
class Tile : public Component {
public:
    static void describe(Schema<Tile>& s);

    std::vector<Sprite> side;          // covered above and below, open on one side
    std::vector<Sprite> upperCorners;  // open above and on one side
    std::vector<Sprite> lowerCorners;  // open below and on one side
    Ref<SpriteRenderer> spriteRenderer;
    std::vector<ObjectRef> colliderStartingPoints;  // ray origins: top, right, bottom, left
    bool t = false;                                 // a "Floor" collider was found above
    bool r = false;                                 // ... to the right
    bool d = false;                                 // ... below
    bool l = false;                                 // ... to the left

    static constexpr float kProbeLength = 0.1f;

    // Mirrors a tile of column 7 or higher (local x above 6); lower columns stay as they are.
    void scale();
    // Turns the sprite's object to z degrees, counter-clockwise on screen.
    void rotate(float z);

    void onStart() override;

private:
    Routine LateStart(float waitTime);
    void dress();
    void pick(const std::vector<Sprite>& sprites, const char* listName);
};

}  // namespace vs
