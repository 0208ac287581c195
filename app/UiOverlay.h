#pragma once

#include "engine/ui/DrawUi.h"  // addUiOverlay: the on-screen UI over the world on every drawn frame

namespace vs {

// Lives as long as a renderer that draws the UI: when it goes, the UI's textures of that
// renderer go too, so that a later renderer never meets them.
struct UiTexturesGuard {
    UiTexturesGuard() = default;
    ~UiTexturesGuard();
    UiTexturesGuard(const UiTexturesGuard&) = delete;
    UiTexturesGuard& operator=(const UiTexturesGuard&) = delete;
};
}  // namespace vs
