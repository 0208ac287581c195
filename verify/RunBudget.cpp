/*
 * Takes a reading of CPU time and memory when built and compares later readings with it. The clock
 * is that of the calling thread, so the object must be used on the thread that built it.
 */
#include "verify/RunBudget.h"

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace vs {

RunBudget::RunBudget(const VerifyLimits& limits)
    : limits_(limits), cpuAtStart_(threadCpuSeconds()), memoryAtStart_(residentBytes()) {}

double RunBudget::threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t RunBudget::residentBytes() {
    // The second number of statm is the resident set, in pages.
    FILE* f = std::fopen("/proc/self/statm", "r");
    // With no reading, 0 makes overAfterFrame see no growth.
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

std::string RunBudget::overAfterFrame() {
    // The first look comes at frame 256.
    if (++frames_ % kLookEvery != 0) return {};
    if (threadCpuSeconds() - cpuAtStart_ > limits_.maxCpuSeconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", limits_.maxCpuSeconds);
        return std::string("the run took more than ") + seconds + " s of CPU time to play again";
    }
    size_t now = residentBytes();
    // Compared first because the unsigned difference would wrap round if memory had shrunk.
    if (now > memoryAtStart_ && now - memoryAtStart_ > limits_.maxMemoryBytes)
        return "the run took more than " + std::to_string(limits_.maxMemoryBytes >> 20) + " MB to play again";
    return {};
}

}  // namespace vs
