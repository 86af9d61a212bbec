/*
 * Finds, starts and stops the per-user server process, judging its presence only by whether the
 * server's message port can be looked up. start() finds the program, launches it detached with a
 * double fork, then polls the port every 10 ms until a deadline. quit() sends kQuit and polls
 * until the port is gone.
 */
#include "platform/midi/ServerControl.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"
#include "platform/ports/RemotePort.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Past standard input, output and error.
constexpr unsigned kFirstInheritedDescriptor = 3;

// Needs a regular file this process may execute; an empty path is rejected, and a failing
// filesystem check reports through error instead of throwing.
bool executable(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) &&
           access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> besideProgram() {
    std::error_code error;
    // /proc/self/exe gives the running program's path; when it cannot be read, this place is
    // skipped.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    auto candidate = (self.parent_path() / kServerProgramName).string();
    if (executable(candidate))
        return candidate;
    return std::nullopt;
}

std::optional<std::string> onPath() {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view rest(path);
    // Entries are separated by colons, and the first executable match wins; an empty entry, as in
    // "/bin::/usr/bin", is skipped.
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty())
            continue;  // the current folder is never searched
        auto candidate = (std::filesystem::path(folder) / kServerProgramName).string();
        if (executable(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Runs the program in a new session, reparented to init, with its standard
// streams on /dev/null and every other descriptor of the client closed, so it
// outlives the client and holds none of its pipes, sockets or locks (a
// descriptor opened without close-on-exec would otherwise stay open in the
// server for as long as it runs).
bool spawnDetached(const std::string& program) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    // The parent only waits for this intermediate child, which starts a new session, forks again
    // and exits at once; once it is reaped, the grandchild is left with no parent in this process.
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            sigset_t none;
            sigemptyset(&none);
            // A signal mask survives fork and exec, so signals blocked in the caller would stay
            // blocked in the server.
            sigprocmask(SIG_SETMASK, &none, nullptr);
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            close_range(kFirstInheritedDescriptor, ~0U, 0);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails; _exit skips the forked copy's exit handlers and stdio
            // flushing.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // True means only that the first fork succeeded; start() learns whether the server came up by
    // polling.
    return true;
}

}  // namespace

std::optional<std::string> ServerControl::findProgram() {
    // An empty value counts as unset, but a set value that is not executable is an error with no
    // fallback to the other places.
    if (const char* env = std::getenv(kServerProgramEnv); env && *env) {
        if (executable(env))
            return std::string(env);
        log::error("%s names \"%s\", which is not an executable file", kServerProgramEnv, env);
        return std::nullopt;
    }
    if (auto beside = besideProgram())
        return beside;
    return onPath();
}

bool ServerControl::running() {
    return ports::RemotePort::lookup(kServerPortName).status == ports::Status::Ok;
}

Status ServerControl::start(std::chrono::milliseconds wait) {
    if (running())
        return Status::Ok;
    auto program = findProgram();
    if (!program) {
        log::error("No %s program found (set %s, or install it beside this program or on PATH)",
                   kServerProgramName, kServerProgramEnv);
        return Status::NoServer;
    }
    log::info("Starting the MIDI server %s", program->c_str());
    if (!spawnDetached(*program)) {
        log::error("Cannot start the MIDI server %s", program->c_str());
        return Status::NoServer;
    }
    // With the default wait of 2000 ms this is at most about 200 lookups, 10 ms apart.
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
        if (running())
            return Status::Ok;
        std::this_thread::sleep_for(10ms);
    }
    log::error("The MIDI server %s did not answer within %lld ms", program->c_str(),
               static_cast<long long>(wait.count()));
    return Status::NoServer;
}

Status ServerControl::quit(std::chrono::milliseconds wait) {
    auto lookup = ports::RemotePort::lookup(kServerPortName);
    if (lookup.status == ports::Status::NoPort)
        return Status::Ok;
    if (lookup.status != ports::Status::Ok)
        return Status::Failed;
    // The reply is not examined: only the port disappearing counts as success.
    lookup.port->request(protocol::kQuit, {}, 500ms, 1s);
    lookup.port.reset();
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
        if (ports::RemotePort::lookup(kServerPortName).status == ports::Status::NoPort) {
            return Status::Ok;
        }
        std::this_thread::sleep_for(10ms);
    }
    return Status::Timeout;
}

}  // namespace vnl::midi
