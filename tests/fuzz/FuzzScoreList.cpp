// A score server's reply as any bytes: a board of whole entries, or no board and a reason.
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/scores/Backend.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    std::string error;
    vs::ScoreList board = vs::Backend::parseScores(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!board && error.empty()) throw std::logic_error("no board and no reason given");
    return 0;
}
