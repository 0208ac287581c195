#pragma once

namespace vs {
class Engine;
class Renderer;

// Draws the on-screen UI over the world on every frame the renderer draws.
void addUiOverlay(Renderer& renderer, Engine& engine);

// Lives as long as a renderer that draws the UI: when it goes, the UI's textures of that
// renderer go too, so that a later renderer never meets them.
struct UiTexturesGuard {
    UiTexturesGuard() = default;
    ~UiTexturesGuard();
    UiTexturesGuard(const UiTexturesGuard&) = delete;
    UiTexturesGuard& operator=(const UiTexturesGuard&) = delete;
};
}  // namespace vs
