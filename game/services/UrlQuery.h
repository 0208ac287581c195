#pragma once
#include <string>
#include <string_view>

namespace vs {

// Text made safe as one query value: its UTF-8 bytes, a space as '+', A-Z a-z 0-9 - _ . ~ kept,
// every other byte as %XX in uppercase hex.
std::string escapeQueryValue(std::string_view text);

}  // namespace vs
