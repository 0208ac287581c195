#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace vs {

// One line of JSON, keys in the order they were added, the same bytes for the same values on
// every run. A number that is exactly a float (most game values) prints as the float it is,
// 0.1 rather than 0.10000000149011612.
std::string jsonLine(const nlohmann::ordered_json& value);

}  // namespace vs
