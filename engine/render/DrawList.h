#pragma once
#include <vector>

#include "engine/core/Module.h"

namespace vs {

class SpriteRenderer;

// The sprite renderers of the live objects, kept sorted by sorting order (then creation), so a
// drawn frame neither scans every component nor sorts from scratch.
class DrawList : public Module {
public:
    void add(SpriteRenderer& r);
    void remove(SpriteRenderer& r);
    // Every renderer in drawing order; re-sorted only when an order changed since the last call.
    const std::vector<SpriteRenderer*>& sorted();
    size_t size() const { return live_; }

    // Entries the list holds, holes included (for the tests that keep it bounded).
    size_t capacityUsed() const { return list_.size(); }

private:
    void dropHoles();
    std::vector<SpriteRenderer*> list_;  // nullptr where one left, dropped by sorted()
    size_t live_ = 0;
    bool holes_ = false;
};

}  // namespace vs
