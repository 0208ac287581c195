/*
 * Subscribes to lost runs once the service is found and initialised, so a loss is reported only
 * where there is a service to take it.
 */
#include "game/services/Analytics.h"

#include "engine/core/Engine.h"
#include "game/scores/Scoring.h"
#include "game/services/AnalyticsService.h"

namespace vs {

void Analytics::onCreate() {
    AnalyticsService* service = engine().findModule<AnalyticsService>();
    if (!service) return;  // an engine without the game's services
    service->initialise();
    if (RunOutcome* outcome = runOutcome(engine()))
        lost_ = outcome->onLost([this, service](auto) {
            // Looked up at each loss; without a Scoring nothing is sent.
            if (const Scoring* scoring = object().get<Scoring>())
                service->progression("complete", "Lost", scoring->currentHeight);
        });
}

}  // namespace vs
