// Runs an answer's callback on the main thread; one that throws ends that callback only, as a
// hook that throws does. Shared by the desktop client and the browser's fetch client.
#pragma once
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace vs {

template <class F>
void deliverSafely(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(std::string("an answer from the network could not be handled: ") + e.what());
    } catch (...) {
        log::error("an answer from the network could not be handled");
    }
}

}  // namespace vs
