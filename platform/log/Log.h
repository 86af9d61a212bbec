#pragma once
// Logging facade: syslog(3) under the program's name, mirrored to stderr when
// stderr is a terminal. With VNL_LOG_TO_STDERR=1 in the environment every line
// also goes to stderr with the local time, the program and its pid in front,
// so that a log file stays readable where no syslog daemon runs (scripts/run
// sends each program's stderr to a file). Product code uses LOG_ERR at most;
// routine lines are LOG_INFO or LOG_DEBUG.

#include <syslog.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/log/SiteLimiter.h"

namespace vnl::log {

// Names the program in every line. Without a call, lines carry the process name.
void open(std::string_view programName);

void write(int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line through its call site's limiter: dropped while the site is over its
// rate; the first line after a drop is preceded by
// "… N similar lines suppressed". Use VNL_LOG_LIMITED.
void limited(SiteLimiter& site, int priority, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

namespace detail {
// Makes the log's own state before the caller's static, so the state outlives
// it: the log's closer calls it, and limiters write their last lines as the
// program ends.
void keepOutputAlive();
}  // namespace detail

// The environment variable that copies every line to stderr with a timestamp.
inline constexpr char kStderrCopyEnv[] = "VNL_LOG_TO_STDERR";

// "2026-03-01 14:05:09.123 midi-server[4711]: line", the local time to the
// millisecond: the form of every copied line, shared with the tools whose
// output scripts/run keeps beside the programs' logs.
std::string stampedLine(std::string_view ident, std::string_view line);

// Tests capture lines through a sink; while one is set nothing reaches syslog.
using Sink = std::function<void(int priority, std::string_view line)>;
void setSink(Sink sink);

// RAII capture of every line written while it lives (tests). Every call
// site's rate limit starts afresh with it.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    bool contains(std::string_view text) const;
    std::string all() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vnl::log

// A log line that outside input can repeat: one limiter per call site.
#define VNL_LOG_LIMITED(priority, ...)                            \
    do {                                                          \
        static ::vnl::log::SiteLimiter vnlLogSite;                \
        ::vnl::log::limited(vnlLogSite, (priority), __VA_ARGS__); \
    } while (false)
