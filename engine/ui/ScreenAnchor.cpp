/*
 * Checks the edge name once, on creation, and only warns; the shift itself happens in
 * Canvas::place(), where an unknown name matches no branch and so moves nothing.
 */
#include "engine/ui/ScreenAnchor.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/Schema.h"

namespace vs {

void ScreenAnchor::describe(Schema<ScreenAnchor>& s) { s.field("edge", &ScreenAnchor::edge); }

void ScreenAnchor::onCreate() {
    if (edge != "top" && edge != "bottom" && edge != "left" && edge != "right")
        log::warn("ScreenAnchor on '" + object().name + "': edge must be top, bottom, left or right, got '" + edge +
                  "'; it stays on the view");
}

}  // namespace vs
