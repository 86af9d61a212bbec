#pragma once
// The JACK bridge's own thread for the calls into a JACK library that wait on
// the server: opening, connecting and closing clients. jackd and PipeWire
// alike can keep such a call waiting for as long as they do not answer (a
// stopped or hung server); it then holds this thread, never midi-server's
// loop, which goes on serving its clients and drivers.
//
// Tasks run one at a time in the order posted, so a client closed after a
// connection was asked for is closed after it. What a task tells back goes to
// the home executor through the reply it is given, and runs there only while
// the worker's owner lives. At its end the worker waits a bounded time for what is queued
// (closing the clients); a server that does not answer by then keeps the
// thread, which is left to end with the process, holding what its tasks hold.
//
// The bridge posts at most one open attempt and one batch of connections at a
// time, and one close per client, so few tasks ever wait here.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runloop/Executor.h"

namespace vnl::midi {

class JackWorker {
  public:
    // Runs `then` on the home executor, unless the worker's owner has gone.
    using Reply = std::function<void(std::function<void()> then)>;
    using Task = std::function<void(const Reply& reply)>;
    // How long the end waits for the queued tasks.
    static constexpr std::chrono::seconds kFinishLimit{3};

    explicit JackWorker(runloop::Executor& home);
    ~JackWorker();
    JackWorker(const JackWorker&) = delete;
    JackWorker& operator=(const JackWorker&) = delete;

    // From the home executor: runs the task on the worker's thread.
    void post(Task task);

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Task> tasks;
        bool ending = false;
        bool done = false;
        // Cleared when the owner goes: replies then have nowhere to run.
        runloop::Executor* home = nullptr;
        std::atomic<bool> ownerGone{false};
    };
    static void serve(const std::shared_ptr<Shared>& shared);
    static void reply(const std::shared_ptr<Shared>& shared, std::function<void()> then);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace vnl::midi
