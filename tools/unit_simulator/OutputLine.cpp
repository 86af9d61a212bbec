/*
 * Writes the simulator's lines to standard output and its errors to standard error. Lines are
 * stamped by the log library when the stderr-copy setting starts with '1'. Each line is flushed
 * under one shared lock, so lines written through these functions do not interleave.
 */
#include "tools/unit_simulator/OutputLine.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/log/Log.h"

namespace vnl::tools {
namespace {

constexpr std::string_view kProgramName = "unit_simulator";

bool stamped() {
    // The environment is read once, when the first line is printed.
    static const bool value = [] {
        const char* setting = std::getenv(vnl::log::kStderrCopyEnv);
        return setting != nullptr && setting[0] == '1';
    }();
    return value;
}

std::mutex& outputMutex() {
    static std::mutex mutex;
    return mutex;
}

void writeLine(std::FILE* to, const std::string& text) {
    std::lock_guard lock(outputMutex());
    std::fprintf(to, "%s\n", text.c_str());
    // The log is read while the simulator runs (scripts/run waits for the port line).
    std::fflush(to);
}

}  // namespace

void printLine(std::string_view line) {
    writeLine(stdout, stamped() ? vnl::log::stampedLine(kProgramName, line) : std::string(line));
}

void printError(std::string_view line) {
    std::string text;
    if (stamped()) {
        text = vnl::log::stampedLine(kProgramName, line);
    } else {
        text.append(kProgramName).append(": ").append(line);
    }
    writeLine(stderr, text);
}

}  // namespace vnl::tools
