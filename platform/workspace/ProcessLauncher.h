#pragma once
// Starts one of our own programs, by its exact path, detached from whoever
// started it: in a session of its own (setsid), with standard input from
// /dev/null, standard output and error inherited (or sent to a file), no other descriptor of
// ours, default signal handling, and not waited for.

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace vnl::workspace {

class ProcessLauncher {
  public:
    struct Launched {
        pid_t pid = -1;         // the new process, when it started
        std::error_code error;  // why not, otherwise
    };

    // Whether path names a regular file this user may run.
    static bool isRunnable(const std::filesystem::path& path);

    static Launched launchDetached(const std::filesystem::path& program);
    // The same, with standard output and error appended to `output`.
    static Launched launchDetached(const std::filesystem::path& program,
                                   const std::filesystem::path& output);

  private:
    static Launched spawn(const std::filesystem::path& program,
                          const std::filesystem::path* output);
};

}  // namespace vnl::workspace
