#pragma once
// One-shot timers on an event loop, for code that must not care which loop it
// runs on: the Executor serves them with Asio, the Qt application with its
// main thread's timers, tests with a ManualScheduler whose time moves only
// when the test says so.

#include <chrono>
#include <functional>

#include "platform/runloop/Timer.h"

namespace vnl::runloop {

class Scheduler {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Calls fire once, after delay, on the loop's thread. Destroying or
    // cancelling the handle before then means it never runs.
    [[nodiscard]] virtual Timer startOneShot(Duration delay, Task fire) = 0;
};

}  // namespace vnl::runloop
