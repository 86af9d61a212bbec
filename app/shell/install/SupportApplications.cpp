/*
 * Matches this user's processes from ProcessTable to programs by executable path. terminateIn
 * combines programsIn and processesRunning to send SIGTERM to one process per program. alive and
 * kill deal with what did not quit, and launch starts a program detached.
 */
#include "app/shell/install/SupportApplications.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/workspace/ProcessLauncher.h"
#include "platform/workspace/ProcessTable.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<pid_t> SupportApplications::processesRunning(const fs::path& program) {
    std::vector<pid_t> pids;
    for (const workspace::ProcessInfo& process : workspace::ProcessTable().ownProcesses()) {
        // A process whose executable reads as empty never matches. Otherwise the paths must be
        // equal as given, with no resolving of links.
        if (!process.executable.empty() && process.executable == program) {
            pids.push_back(process.pid);
        }
    }
    return pids;
}

std::vector<fs::path> SupportApplications::programsIn(const fs::path& folder) {
    std::vector<fs::path> programs;
    std::error_code error;
    // On an error the iteration is empty, so a missing folder yields no programs.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (workspace::ProcessLauncher::isRunnable(entry.path())) {
            programs.push_back(entry.path());
        }
    }
    // Sorting makes the order of the programs, and so of the signals, the same on each run.
    std::ranges::sort(programs);
    return programs;
}

std::vector<pid_t> SupportApplications::terminateIn(const fs::path& folder) {
    std::vector<pid_t> asked;
    for (const fs::path& program : programsIn(folder)) {
        const std::vector<pid_t> running = processesRunning(program);
        if (running.empty()) {
            continue;
        }
        // Only the first process of each program is asked; any others keep running.
        if (::kill(running.front(), SIGTERM) == 0) {
            log::info("asked %s (process %d) to quit", program.c_str(), running.front());
            asked.push_back(running.front());
        } else {
            log::error("cannot stop %s (process %d): %s", program.c_str(), running.front(),
                       std::generic_category().message(errno).c_str());
        }
    }
    return asked;
}

bool SupportApplications::alive(pid_t pid) {
    // Our own children are reaped here, so they do not linger as zombies.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
        return false;
    }
    // A zombie has no program any more.
    const auto process = workspace::ProcessTable().find(pid);
    // A process without an executable, such as another parent's zombie, counts as gone.
    return process.has_value() && !process->executable.empty();
}

void SupportApplications::kill(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
        // alive is asked first, so an already reaped child is not signalled.
        if (alive(pid) && ::kill(pid, SIGKILL) == 0) {
            log::info("process %d did not quit in time; ended it", pid);
        }
    }
}

pid_t SupportApplications::launch(const fs::path& program, std::error_code& error) {
    const auto launched = workspace::ProcessLauncher::launchDetached(program);
    error = launched.error;
    if (error) {
        log::error("cannot start %s: %s", program.c_str(), error.message().c_str());
        // On failure error holds the cause and the result is -1.
        return -1;
    }
    log::info("started %s (process %d)", program.c_str(), launched.pid);
    return launched.pid;
}

}  // namespace vnl::shell
