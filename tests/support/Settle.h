#pragma once
// Waiting for something that happens outside the test's own thread (a reply, a window, a file).
#include <chrono>
#include <thread>

namespace vs::test {

// Until `ready()` holds, runs `tick()` (a frame, say) with a little real time after it, for at most
// `deadline`; whether `ready()` held in the end.
template <class Ready, class Tick>
bool settleUntil(Ready&& ready, std::chrono::milliseconds deadline, Tick&& tick,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(2)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        tick();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

template <class Ready>
bool settleUntil(Ready&& ready, std::chrono::milliseconds deadline,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(2)) {
    return settleUntil(
        ready, deadline, [] {}, pause);
}

}  // namespace vs::test
