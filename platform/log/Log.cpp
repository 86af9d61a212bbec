#include "platform/log/Log.h"

#include <errno.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace vnl::log {
namespace {

struct Global {
    std::mutex mutex;
    // Until open() names the program, lines carry the process's own name; a
    // plug-in loaded into another program must not rename that program's log.
    std::string ident = program_invocation_short_name;
    bool opened = false;
    Sink sink;
};

Global& global() {
    static Global g;
    return g;
}

}  // namespace

void open(std::string_view programName) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    g.ident.assign(programName);
    // openlog keeps the pointer: g.ident lives for the program.
    openlog(g.ident.c_str(), LOG_PID, LOG_USER);
    g.opened = true;
}

namespace {

void emit(int priority, const char* format, va_list args) {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);

    auto& g = global();
    std::lock_guard lock(g.mutex);
    if (g.sink) {
        g.sink(priority, buffer);
        return;
    }
    syslog(priority, "%s", buffer);
    if (isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s: %s\n", g.ident.c_str(), buffer);
    }
}

}  // namespace

#define VNL_LOG_AT(level)      \
    va_list args;              \
    va_start(args, format);    \
    emit(level, format, args); \
    va_end(args)

void write(int priority, const char* format, ...) {
    VNL_LOG_AT(priority);
}
void error(const char* format, ...) {
    VNL_LOG_AT(LOG_ERR);
}
void warning(const char* format, ...) {
    VNL_LOG_AT(LOG_WARNING);
}
void info(const char* format, ...) {
    VNL_LOG_AT(LOG_INFO);
}
void debug(const char* format, ...) {
    VNL_LOG_AT(LOG_DEBUG);
}

void setSink(Sink sink) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    g.sink = std::move(sink);
}

struct Capture::State {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Capture::Capture() : state_(std::make_unique<State>()) {
    State* s = state_.get();
    setSink([s](int, std::string_view line) {
        std::lock_guard lock(s->mutex);
        s->lines.emplace_back(line);
    });
}

Capture::~Capture() {
    setSink({});
}

bool Capture::contains(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& line : state_->lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string Capture::all() const {
    std::lock_guard lock(state_->mutex);
    std::string out;
    for (const auto& line : state_->lines)
        out += line + "\n";
    return out;
}

}  // namespace vnl::log
