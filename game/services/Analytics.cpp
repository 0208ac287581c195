/*
 * Each component created initialises the one shared AnalyticsService again, with its engine.
 */
#include "game/services/Analytics.h"

#include "game/services/AnalyticsService.h"

namespace vs {

void Analytics::onCreate() { AnalyticsService::get().initialise(engine()); }

}  // namespace vs
