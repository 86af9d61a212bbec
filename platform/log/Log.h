#pragma once
// Logging facade: syslog(3) under the program's name, mirrored to stderr when
// stderr is a terminal. Product code uses LOG_ERR at most; routine lines are
// LOG_INFO or LOG_DEBUG.

#include <syslog.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vnl::log {

// Names the program in every line. Without a call, lines carry the process name.
void open(std::string_view programName);

void write(int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture lines through a sink; while one is set nothing reaches syslog.
using Sink = std::function<void(int priority, std::string_view line)>;
void setSink(Sink sink);

// RAII capture of every line written while it lives (tests).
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
