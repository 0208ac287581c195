/*
 * Judges the floor tiles in a Sight and picks the one to climb to, and tells whether an enemy is
 * below the knight. The functions keep no state and work from the Sight alone.
 */
#include "tools/difficulty/Ledges.h"

#include <cmath>

namespace difficulty {

bool occupied(const Sight& s, float x, float y) {
    for (const vs::Vec2& t : s.tiles)
        if (std::fabs(t.x - x) < 0.5f && std::fabs(t.y - y) < 0.5f) return true;
    return false;
}

namespace {

// The shop landing over this tile's ledge, if any: the place to come down on.
const vs::Vec2* shopOver(const Sight& s, const vs::Vec2& tile) {
    for (const vs::Vec2& l : s.landings)
        if (std::fabs(l.x - tile.x) < 2.5f && l.y > tile.y && l.y < tile.y + 4.0f) return &l;
    return nullptr;
}

}  // namespace

Target pickTarget(const Sight& s) {
    const float feet = s.knight.y - kFeet;
    Target best;
    float bestScore = 1e9f;
    for (const vs::Vec2& t : s.tiles) {
        const float top = t.y + 0.5f;
        const float dy = top - feet;
        // The top must be 0.8 to 6 units above the feet, so the floor being stood on is no
        // candidate.
        if (dy < 0.8f || dy > 6.0f || std::fabs(t.x) > 5.6f) continue;
        if (occupied(s, t.x, t.y + 1) || occupied(s, t.x, t.y + 2)) continue;
        for (int side : {-1, 1}) {
            const float ax = t.x + static_cast<float>(side) * 1.2f;
            if (std::fabs(ax) > 5.4f || occupied(s, t.x + static_cast<float>(side), t.y)) continue;
            const vs::Vec2* shop = shopOver(s, t);
            // Lower is better. An approach 3 units away and 2 up scores 3 + 1.4 = 4.4, or 0.4 with
            // a shop.
            const float score = std::fabs(ax - s.knight.x) + dy * 0.7f - (shop ? 4.0f : 0.0f);
            if (score < bestScore) {
                bestScore = score;
                best = {shop ? shop->x : t.x, top, ax, true};
            }
        }
    }
    // If no tile qualifies, found is still false.
    return best;
}

bool enemyBelow(const Sight& s, float reach, float depth) {
    for (const vs::Vec2& e : s.enemies)
        if (std::fabs(e.x - s.knight.x) < reach && e.y < s.knight.y && e.y > s.knight.y - depth) return true;
    return false;
}

}  // namespace difficulty
