#pragma once
#include <string>

namespace vs {

class Engine;

// Whether this build carries advertising (CMake -DVAULTSPIRE_ADS=OFF builds one without).
constexpr bool adsBuilt() { return VS_ADS != 0; }
// The advertising service's game identifier: the setting "adId" of assets/config/services.json.
std::string adGameId(const Engine& engine);

}  // namespace vs
