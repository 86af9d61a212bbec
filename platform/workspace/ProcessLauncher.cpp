/*
 * Starts a program detached by building spawn attributes and file actions in prepare and handing
 * them to posix_spawn. Both launchDetached overloads go through spawn: a null output path leaves
 * standard output and error inherited, and a path sends both to that file. Any setup or spawn
 * failure comes back as an error code in Launched, with pid -1.
 */
#include "platform/workspace/ProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/runloop/SpawnSetup.h"

extern char** environ;

namespace vnl::workspace {
namespace {

// Descriptors 0 to 2 are set up explicitly below; every descriptor from this one upward is closed
// in the child.
constexpr int kFirstUnsharedDescriptor = STDERR_FILENO + 1;

using runloop::SpawnSetup;

constexpr mode_t kOutputMode = 0644;

// Returns the first nonzero error from the setup calls, or zero. The file actions run in the child
// in the order they are added: standard input, standard output, standard error, then closing the
// rest.
int prepare(SpawnSetup& setup, const std::filesystem::path* output) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot have their handling changed, so they are left out of the set
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (int error = posix_spawnattr_setsigmask(&setup.attributes, &none))
        return error;
    if (int error = posix_spawnattr_setsigdefault(&setup.attributes, &all))
        return error;
    // Without POSIX_SPAWN_SETSIGMASK and POSIX_SPAWN_SETSIGDEF, the mask and defaults set above
    // would be ignored.
    if (int error = posix_spawnattr_setflags(
            &setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
        return error;
    if (int error = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null",
                                                     O_RDONLY, 0))
        return error;
    if (output) {
        if (int error =
                posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, output->c_str(),
                                                 O_WRONLY | O_CREAT | O_APPEND, kOutputMode))
            return error;
        // Standard error becomes a copy of the file just opened as standard output, so both append
        // to one file.
        if (int error =
                posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO))
            return error;
    }
    return posix_spawn_file_actions_addclosefrom_np(&setup.actions, kFirstUnsharedDescriptor);
}

}  // namespace

bool ProcessLauncher::isRunnable(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

ProcessLauncher::Launched ProcessLauncher::launchDetached(const std::filesystem::path& program) {
    return spawn(program, nullptr);
}

ProcessLauncher::Launched ProcessLauncher::launchDetached(const std::filesystem::path& program,
                                                          const std::filesystem::path& output) {
    return spawn(program, &output);
}

ProcessLauncher::Launched ProcessLauncher::spawn(const std::filesystem::path& program,
                                                 const std::filesystem::path* output) {
    Launched launched;
    SpawnSetup setup;
    int error = prepare(setup, output);
    std::string path = program.string();
    // The program's path is its only argument, argv[0]. The string path must outlive the
    // posix_spawn call.
    char* argv[] = {path.data(), nullptr};
    if (error == 0)
        error = posix_spawn(&launched.pid, path.c_str(), &setup.actions, &setup.attributes, argv,
                            environ);
    if (error != 0) {
        launched.pid = -1;
        launched.error = std::error_code(error, std::system_category());
    }
    return launched;
}

}  // namespace vnl::workspace
