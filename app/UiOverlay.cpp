#include "app/UiOverlay.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/UiPainter.h"

namespace vs {

void addUiOverlay(Renderer& renderer, Engine& engine) {
    renderer.overlays.push_back(
        [&engine](SDL_Renderer* sdl, const SDL_Rect& viewportPx) { drawUi(engine, sdl, viewportPx); });
}

UiTexturesGuard::~UiTexturesGuard() { forgetUiTextures(); }

}  // namespace vs
