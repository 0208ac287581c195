/*
 * Resolves a widget's font path, asks Canvas for its place on the screen, and keeps the list of
 * pointers holding it.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace vs {

std::string Widget::fontFile(const std::string& name) const {
    const std::filesystem::path file(name);
    // The game ships its fonts in assets/: no system path is needed.
    return (file.is_relative() ? engine().config().assetsDir / file : file).string();
}

Rect Widget::screenRect(Vec2 screenSizePx) const { return Canvas::screenRect(*this, screenSizePx); }

bool Widget::heldBy(int pointer) const { return std::find(pointers_.begin(), pointers_.end(), pointer) != pointers_.end(); }

void Widget::addPointer(int pointer) {
    // An id is stored at most once, so a single removePointer is enough to let it go, even when
    // the same press was reported twice.
    if (!heldBy(pointer)) pointers_.push_back(pointer);
}

bool Widget::removePointer(int pointer) {
    auto it = std::find(pointers_.begin(), pointers_.end(), pointer);
    if (it == pointers_.end()) return false;
    pointers_.erase(it);
    return true;
}

}  // namespace vs
