/*
 * Ties forgetting the UI's textures to the end of the guard's scope.
 */
#include "app/UiOverlay.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/UiPainter.h"

namespace vs {

UiTexturesGuard::~UiTexturesGuard() { forgetUiTextures(); }

}  // namespace vs
