#pragma once
// midi-server (or another of our programs that logs to standard error) as a
// child of a benchmark, its log read through a pipe and its standard output
// silenced; ended with SIGTERM by the destructor. The log must be read while
// the child runs, or the child blocks on a full pipe: every wait here reads it.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace vnl::bench {

class ServerProcess {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ServerProcess(const char* program);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads the log until it holds text; false when the time passes or the
    // log ends first.
    bool waitForLog(const std::string& text, Clock::duration timeout);
    // Waits for the time, reading the log meanwhile.
    void idleFor(Clock::duration time);

  private:
    // Takes what the log has within the wait; false once the log has ended.
    bool drainLog(std::chrono::milliseconds wait);

    pid_t pid_ = -1;
    int log_ = -1;
    std::string logText_;
};

}  // namespace vnl::bench
