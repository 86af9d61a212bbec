#pragma once
// An event loop for one thread: tasks, timers and descriptor watches all run on
// the thread that runs the loop, one at a time, so code that lives on one
// Executor needs no locks.
//
// Either the Executor owns its thread (start / stop / join), or a program whose
// main thread is the loop calls run(), which returns after stop(). Every member
// may be called from any thread. Timers and watches must be destroyed before
// the Executor that made them.
//
// Backed by an Asio io_context; Asio stays out of this header.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/Timer.h"

namespace vnl::runloop {

namespace detail {
struct ExecutorAccess;  // lets other Asio-backed parts of this layer share the loop
}

class Executor : public FdWatcher, public Scheduler {
  public:
    using Duration = Scheduler::Duration;
    using Task = Scheduler::Task;

    Executor();
    // Stops the loop and joins its own thread.
    ~Executor() override;
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Runs the loop on a new thread owned by the Executor. Does nothing when
    // that thread already runs.
    void start();
    // Asks the loop to return as soon as the task in progress ends. Tasks not
    // yet run stay queued for the next run. A stop() before the loop runs makes
    // that run return at once.
    void stop();
    // Waits for the own thread to end (after stop()); never call it from a task
    // on that thread. Then the Executor can be started or run again.
    void join();
    // Runs the loop on the calling thread until stop().
    void run();

    // Queues a task; it runs on the loop thread after the tasks queued before it.
    void post(Task task);
    // Runs the task at once when called on the loop thread, else posts it.
    void dispatch(Task task);
    // True on the thread that is running this loop right now.
    bool isCurrentThread() const;

    // Calls tick every interval (fixed rate: ticks that the loop was too busy
    // to run are skipped, not bunched up). The first tick comes one interval
    // after the call.
    [[nodiscard]] Timer startRepeating(Duration interval, Task tick);
    // Calls fire once, after delay.
    [[nodiscard]] Timer startOneShot(Duration delay, Task fire) override;

    std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) override;
    std::unique_ptr<Watch> watchWritable(int fd, std::function<void()> onWritable) override;

  private:
    friend struct detail::ExecutorAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vnl::runloop
