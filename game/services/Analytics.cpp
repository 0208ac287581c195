#include "game/services/Analytics.h"

#include "game/scores/Scoring.h"
#include "game/services/AnalyticsService.h"

namespace vs {

void Analytics::onCreate() {
    AnalyticsService::get().initialise(engine());
    if (RunOutcome* outcome = runOutcome(engine()))
        lost_ = outcome->onLost([this](auto) {
            if (const Scoring* scoring = object().get<Scoring>())
                AnalyticsService::get().progression("complete", "Lost", scoring->currentHeight);
        });
}

}  // namespace vs
