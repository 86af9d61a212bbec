/*
 * Formats, escapes and routes every log line. emit() is the single path: it formats into a fixed
 * buffer and escapes the text. Then, under the shared Global mutex, it hands the line to a test
 * sink if one is set, or else to syslog and, depending on the environment flag and the terminal
 * check, to stderr. emitLimited puts a SiteLimiter in front of emit.
 */
#include "platform/log/Log.h"

#include <errno.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/EscapedLine.h"

namespace vnl::log {
namespace {

// A formatted line is cut here before escaping, which at most quadruples it.
constexpr std::size_t kMaxLineBytes = 2048;
constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr std::size_t kMillisecondDigits = 3;

struct Global {
    std::mutex mutex;
    // Until open() names the program, lines carry the process's own name; a
    // plug-in loaded into another program must not rename that program's log.
    std::string ident = program_invocation_short_name;
    bool opened = false;
    Sink sink;
    // Read once: a plug-in's lines follow its host's choice.
    const bool copyToStderr = [] {
        const char* value = std::getenv(kStderrCopyEnv);
        return value != nullptr && value[0] == '1';
    }();
};

Global& global() {
    static Global g;
    return g;
}

}  // namespace

namespace detail {
void keepOutputAlive() {
    global();
}
}  // namespace detail

void open(std::string_view programName) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    g.ident.assign(programName);
    // openlog keeps the pointer: g.ident lives for the program.
    openlog(g.ident.c_str(), LOG_PID, LOG_USER);
    g.opened = true;
}

std::string stampedLine(std::string_view ident, std::string_view line) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // A tv_nsec of 5000000 gives "5", which is padded below to "005", so the fraction always has
    // three digits.
    const std::string millis = std::to_string(now.tv_nsec / kNanosecondsPerMillisecond);
    std::string out = stamp;
    out.append(".").append(kMillisecondDigits - millis.size(), '0').append(millis).append(" ");
    out += ident;
    out += '[' + std::to_string(getpid()) + "]: ";
    out += line;
    return out;
}

namespace {

// One write per line.
void writeStamped(const std::string& ident, const char* line) {
    const std::string stamped = stampedLine(ident, line);
    std::fprintf(stderr, "%s\n", stamped.c_str());
}

void emit(int priority, const char* format, va_list args) {
    char buffer[kMaxLineBytes];
    // vsnprintf stops at sizeof buffer minus one and writes a NUL, so a longer line is cut short,
    // not overflowed.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    // The one place where texts from outside become part of a line.
    const std::string line = escapedLine(buffer);

    auto& g = global();
    std::lock_guard lock(g.mutex);
    // A sink replaces syslog and stderr. It runs under the mutex, which lets setSink wait out a
    // call in progress.
    if (g.sink) {
        g.sink(priority, line);
        return;
    }
    syslog(priority, "%s", line.c_str());
    // With the copy flag, stderr gets the stamped form. Otherwise a terminal gets a short
    // ident-prefixed form, and a redirected stderr gets nothing.
    if (g.copyToStderr) {
        writeStamped(g.ident, line.c_str());
    } else if (isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s: %s\n", g.ident.c_str(), line.c_str());
    }
}

void emitLimited(SiteLimiter& site, int priority, const char* format, va_list args) {
    const auto held = site.admitLine(priority);
    // A held line never reaches emit. Its text is formatted only when the site keeps its last held
    // line for the closing report.
    if (!held) {
        if (site.keepsHeldLines()) {
            char buffer[kMaxLineBytes];
            std::vsnprintf(buffer, sizeof buffer, format, args);
            site.heldLine(buffer);
        }
        return;
    }
    // This goes through write(), not the limiter, so the count line is never held and comes before
    // the line that ended the drop.
    if (*held > 0) {
        write(priority, "%s\u2026 %llu similar lines suppressed", site.countPrefix().c_str(),
              static_cast<unsigned long long>(*held));
    }
    emit(priority, format, args);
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

void limited(SiteLimiter& site, int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emitLimited(site, priority, format, args);
    va_end(args);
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
    // Limiters restart first, so the lines a test provokes are not swallowed by windows that
    // earlier tests used up.
    SiteLimiter::restartAll();
    State* s = state_.get();
    // The sink holds a raw State pointer, which stays valid because the destructor clears the sink
    // before state_ is destroyed.
    setSink([s](int, std::string_view line) {
        std::lock_guard lock(s->mutex);
        s->lines.emplace_back(line);
    });
}

Capture::~Capture() {
    // setSink takes the log mutex that emit holds while it calls the sink, so once this returns no
    // call can still touch state_.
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
