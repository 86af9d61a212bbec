#pragma once
// State that MemoryAccessibility shares with the elements of its tree: the
// clock and the current deadline.

#include <chrono>
#include <optional>

#include "platform/runloop/ManualClock.h"

namespace vnl::ax {

struct MemorySession {
    explicit MemorySession(runloop::ManualClock& c) : clock(c) {}

    // Lets time pass as a slow call would, then tells whether the call is
    // still inside the deadline.
    bool enter(std::chrono::steady_clock::duration delay) {
        clock.advance(delay);
        return !deadline || clock.now() < *deadline;
    }

    runloop::ManualClock& clock;
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

}  // namespace vnl::ax
