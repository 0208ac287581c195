/*
 * Takes the advertising id from ServiceSettings, loaded through the given engine.
 */
#include "game/services/AdsConfig.h"

#include "game/services/ServiceSettings.h"

namespace vs {

std::string adGameId(const Engine& engine) { return ServiceSettings::load(engine).adId; }

}  // namespace vs
