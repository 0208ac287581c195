/*
 * Leaves placement to Canvas and keeps the list of held pointers free of duplicates, so a single
 * removal fully releases a pointer and removing one that is not held changes nothing.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace vs {

Rect Widget::screenRect(Vec2 screenSizePx) const { return Canvas::screenRect(*this, screenSizePx); }

bool Widget::heldBy(int pointer) const { return std::find(pointers_.begin(), pointers_.end(), pointer) != pointers_.end(); }

void Widget::addPointer(int pointer) {
    if (!heldBy(pointer)) pointers_.push_back(pointer);
}

bool Widget::removePointer(int pointer) {
    auto it = std::find(pointers_.begin(), pointers_.end(), pointer);
    if (it == pointers_.end()) return false;
    pointers_.erase(it);
    return true;
}

}  // namespace vs
