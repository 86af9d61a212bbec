#pragma once
// Delivers process signals (SIGINT, SIGTERM ...) as ordinary tasks on an
// executor, so that a program ends the way it ends on its own: on its loop,
// with its objects torn down in order, never inside a signal handler.
//
// Create it on the main thread before any other thread starts: the signals
// are blocked in the creating thread, and threads started later inherit the
// mask, so the signals arrive only through the watch. A program whose loop
// starts threads of its own before the watch can exist (Qt's) calls block()
// first.

#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/runloop/FdWatcher.h"

namespace vnl::runloop {

class SignalWatch {
  public:
    using Handler = std::function<void(int signal)>;

    // nullptr when the signals cannot be watched (logged).
    static std::unique_ptr<SignalWatch> create(FdWatcher& loop,
                                               std::initializer_list<int> signalNumbers,
                                               Handler handler);
    // Blocks the signals in the calling thread (and the threads it starts).
    static void block(std::initializer_list<int> signalNumbers);
    // Readable while a signal waits to be handled: code that must wait
    // outside the loop (on another process) can stop waiting for it.
    int descriptor() const { return fd_; }
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

  private:
    SignalWatch(int fd, Handler handler);
    void drain();

    int fd_;
    Handler handler_;
    std::unique_ptr<FdWatcher::Watch> watch_;
};

}  // namespace vnl::runloop
