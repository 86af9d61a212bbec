#pragma once
// A program's last resort at a signal to end: from the moment the signal
// comes (its SignalWatch's descriptor turns readable, or the program says so
// with arm()), the program has `limit` to end by itself; past it the process
// ends at once (_exit), saying so in one line. For a program whose loop a
// call into another process can hold, where the signal would otherwise wait
// for good (an X server that stopped answering).
//
// Start it after the SignalWatch, so that its thread inherits the blocked
// signals; destroying it (the program ended in time) stops the thread.

#include <chrono>
#include <memory>
#include <thread>

namespace vnl::runloop {

class EndDeadline {
  public:
    // nullptr when it cannot be set up (logged).
    static std::unique_ptr<EndDeadline> start(int signalDescriptor,
                                              std::chrono::milliseconds limit, int exitStatus);
    ~EndDeadline();
    EndDeadline(const EndDeadline&) = delete;
    EndDeadline& operator=(const EndDeadline&) = delete;

    // The program has begun to end: the limit runs from now, unless it runs
    // already.
    void arm();

  private:
    EndDeadline(int wake, std::chrono::milliseconds limit, int exitStatus);
    void watch(int signalDescriptor);

    int wake_;  // eventfd: 1 armed, more stop
    std::chrono::milliseconds limit_;
    int exitStatus_;
    std::thread thread_;
};

}  // namespace vnl::runloop
