// A replay file as any bytes: refused with one line, or read, written again and read back the same.
#include <stdexcept>
#include <string>

#include "game/services/Replay.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    vs::Replay replay;
    try {
        replay = vs::Replay::parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vs::ReplayError&) {
        return 0;
    }
    // What the game writes it must read again: a replay that survives one trip survives two.
    const std::string text = replay.toText();
    vs::Replay again = vs::Replay::parse(text);
    if (again.toText() != text) throw std::logic_error("a replay changed on its way through a file");
    return 0;
}
