#pragma once
// The requests to end the program (SIGTERM from the session or `kill`, SIGINT
// from a terminal, SIGHUP when the terminal or session goes away) as a
// readable descriptor, so the program saves its state on its own loop, with
// its own code, instead of inside a signal handler.
//
// open() blocks the three signals for the calling thread; call it before any
// other thread starts, so that every thread inherits the mask and the signals
// reach only the descriptor.

#include <memory>
#include <optional>

namespace vnl::runloop {

class TerminationSignals {
  public:
    // Null (logged) when the descriptor cannot be made; the signals then keep
    // their default action.
    static std::unique_ptr<TerminationSignals> open();

    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable while a request is pending; watch it on the program's loop.
    int fd() const { return fd_; }

    // The number of a pending signal, taking it; none when none is pending.
    std::optional<int> take();

  private:
    explicit TerminationSignals(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vnl::runloop
