// settings.json as any bytes: the load, the reads and a save must never crash or grow the file.
#include <cstdlib>

#include "engine/core/Settings.h"
#include "tests/fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    const auto dir = vs::fuzz::scratch() / "settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vs::fuzz::writeFile(dir / "settings.json", data, size);
    vs::Settings settings(dir);
    (void)settings.highestInt("meters");
    (void)settings.getString("name");
    settings.setInt("meters", settings.getInt("meters") + 1);
    // What was saved reads back whole, with the value just written.
    vs::Settings again(dir);
    if (again.getInt("meters") != settings.getInt("meters")) std::abort();
    return 0;
}
