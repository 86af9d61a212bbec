#pragma once
// The programs of the support folder as running processes: which of this
// user's processes run exactly one of them (by the executable's full path,
// never by name), stopping them, and starting one of them by its exact path.

#include <sys/types.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace vnl::shell {

class SupportApplications {
  public:
    // This user's processes that run exactly `program`.
    static std::vector<pid_t> processesRunning(const std::filesystem::path& program);
    // The programs in `folder` (regular files this user may run), in name order.
    static std::vector<std::filesystem::path> programsIn(const std::filesystem::path& folder);

    // Asks the first process of each program in `folder` to quit (SIGTERM);
    // the processes asked.
    static std::vector<pid_t> terminateIn(const std::filesystem::path& folder);
    // Whether the process still exists (a zombie of ours counts as gone).
    static bool alive(pid_t pid);
    // Ends what is still alive of `pids` at once (SIGKILL).
    static void kill(const std::vector<pid_t>& pids);

    // Starts `program` detached; its pid, or the error.
    static pid_t launch(const std::filesystem::path& program, std::error_code& error);
};

}  // namespace vnl::shell
