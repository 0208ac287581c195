// A score server's answer for a day's board as any bytes: a board of bounded entries and a plain
// run id, or no board and a reason.
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/daily/DailyBoardReply.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    std::string error;
    std::optional<vs::DailyBoardReply> board =
        vs::DailyBoardReply::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!board) {
        if (error.empty()) throw std::logic_error("no board and no reason given");
        return 0;
    }
    if (board->top.size() > 100 || board->yesterdayTop.size() > 100) throw std::logic_error("a board past its bound");
    for (char c : board->leaderRun)
        if (c == '/' || c == '.' || c == '?' || c == '%') throw std::logic_error("a run id that leaves its address");
    return 0;
}
