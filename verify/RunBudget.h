#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/Verifier.h"

namespace vs {

// What one verification has spent against its limits: this thread's CPU time and the growth
// of the process's resident memory since it began. Looked at every few frames, so it costs
// next to nothing.
class RunBudget {
public:
    explicit RunBudget(const VerifyLimits& limits);
    // After each simulated frame: empty while within the limits, else the one-line reason.
    std::string overAfterFrame();

    static double threadCpuSeconds();
    static size_t residentBytes();

private:
    static constexpr uint32_t kLookEvery = 256;  // frames between two looks
    VerifyLimits limits_;
    double cpuAtStart_ = 0;
    size_t memoryAtStart_ = 0;
    uint32_t frames_ = 0;
};

}  // namespace vs
