/*
 * Spawns a program as a child with standard output sent to /dev/null and standard error into a
 * pipe that this process reads, and keeps a bounded tail of that text for searching. waitForLog
 * and idleFor both loop over drainLog, which polls the pipe for up to a given wait and appends one
 * chunk. The destructor sends SIGTERM, keeps draining until the pipe ends, and then reaps the
 * child.
 */
#include "bench/support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/log/Log.h"

extern char** environ;

namespace vnl::bench {

namespace {

using namespace std::chrono_literals;

// Only the tail can still hold the start of a line searched for.
constexpr std::size_t kKeptLog = 64 * 1024;
constexpr std::size_t kReadChunk = 4096;

std::chrono::milliseconds millisecondsOf(ServerProcess::Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d);
}

}  // namespace

ServerProcess::ServerProcess(const char* program) {
    int logPipe[2];
    // O_CLOEXEC keeps both ends out of the child except the copy that dup2 installs as its
    // standard error, since dup2 clears the flag on the copy.
    if (pipe2(logPipe, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logPipe[1], STDERR_FILENO);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    // Set only around the spawn, so the child inherits it and this process's environment is
    // restored afterwards.
    setenv(log::kStderrCopyEnv, "1", 1);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) {
        pid_ = -1;
    }
    unsetenv(log::kStderrCopyEnv);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read end would never report end of
    // file after the child exits.
    close(logPipe[1]);
    log_ = logPipe[0];
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reading until end of file keeps the child from blocking on a full pipe while it handles
        // SIGTERM; a 100 ms poll with nothing to read counts as still open and loops again.
        while (drainLog(100ms)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (log_ >= 0) {
        close(log_);
    }
}

bool ServerProcess::waitForLog(const std::string& text, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (logText_.find(text) == std::string::npos) {
        const auto left = deadline - Clock::now();
        // drainLog returns false once the child has closed its standard error, so the text can no
        // longer appear.
        if (left <= Clock::duration::zero() || !drainLog(millisecondsOf(left))) {
            return false;
        }
    }
    return true;
}

void ServerProcess::idleFor(Clock::duration time) {
    const auto deadline = Clock::now() + time;
    // Each pass waits at most the time left, so the loop ends at the deadline.
    for (auto left = time; left > Clock::duration::zero(); left = deadline - Clock::now()) {
        drainLog(millisecondsOf(left));
    }
}

bool ServerProcess::drainLog(std::chrono::milliseconds wait) {
    if (log_ < 0) {
        return false;
    }
    pollfd ready{log_, POLLIN, 0};
    // Nothing arriving within the wait, or a poll error, is reported as still open.
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return true;
    }
    char chunk[kReadChunk];
    const ssize_t n = read(log_, chunk, sizeof chunk);
    if (n <= 0) {
        return false;
    }
    logText_.append(chunk, static_cast<std::size_t>(n));
    // Trimming only once the text reaches twice kKeptLog keeps erases rare; afterwards the last
    // kKeptLog bytes remain, e.g. 131073 bytes shrink to 65536.
    if (logText_.size() > 2 * kKeptLog) {
        logText_.erase(0, logText_.size() - kKeptLog);
    }
    return true;
}

}  // namespace vnl::bench
