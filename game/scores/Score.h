#pragma once
#include <cstdint>
#include <string>

namespace vs {

// One entry of the score server's board.
struct Score {
    int32_t id = 0;
    std::string name;
    int32_t score = 0;
};

}  // namespace vs
