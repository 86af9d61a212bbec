#include "platform/gnome/ShellExtensionSwitch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gnome/BusConnection.h"
#include "platform/gnome/EnabledExtensionList.h"

extern char** environ;

namespace vnl::gnome {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr double kEnabledState = 1;
constexpr std::chrono::milliseconds kEndPoll{5};

struct Run {
    bool finished = false;
    int status = -1;
    std::string output;
};

// Runs the program with its output read back, killed when it outlasts the
// deadline.
Run run(std::vector<std::string> argv) {
    Run result;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + ShellExtensionSwitch::kStepDeadline;
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::read(pipeFds[0], buffer.data(), buffer.size());
        if (n <= 0) {
            result.finished = true;
            break;
        }
        if (result.output.size() < kMaxOutput) {
            result.output.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    // Its output closed is not yet its end.
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kEndPoll);
    }
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.finished = false;
    }
    result.status = status;
    result.finished = result.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::optional<std::string> enabledList() {
    Run get = run({"gsettings", "get", "org.gnome.shell", "enabled-extensions"});
    if (!get.finished) {
        return std::nullopt;
    }
    while (!get.output.empty() && (get.output.back() == '\n' || get.output.back() == ' ')) {
        get.output.pop_back();
    }
    return get.output;
}

// The list back from a change: gsettings says nothing of a change it could
// not store.
std::optional<std::string> store(const std::string& list) {
    run({"gsettings", "set", "org.gnome.shell", "enabled-extensions", list});
    return enabledList();
}

}  // namespace

bool ShellExtensionSwitch::shellInstalled() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string program = std::string(folders.substr(0, colon)) + "/gnome-shell";
        if (::access(program.c_str(), X_OK) == 0) {
            return true;
        }
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    }
    return false;
}

std::optional<std::string> ShellExtensionSwitch::enable(std::string_view uuid) {
    const std::string how = "enable it yourself (gnome-extensions enable " + std::string(uuid) +
                            "), then log out and in again";
    auto list = enabledList();
    if (!list || !list->ends_with("]")) {
        return "GNOME's settings cannot be read here (is the gsettings tool installed?); " + how;
    }
    if (EnabledExtensionList::names(*list, uuid)) {
        return std::nullopt;
    }
    list = store(EnabledExtensionList::with(*list, uuid));
    if (!list || !EnabledExtensionList::names(*list, uuid)) {
        return "GNOME's settings did not take the extension; " + how;
    }
    return std::nullopt;
}

std::optional<std::string> ShellExtensionSwitch::disable(std::string_view uuid) {
    const std::string how =
        "take it out yourself (gnome-extensions disable " + std::string(uuid) + ")";
    auto list = enabledList();
    if (!list || !list->ends_with("]")) {
        return "GNOME's settings cannot be read here (is the gsettings tool installed?); " + how;
    }
    if (!EnabledExtensionList::names(*list, uuid)) {
        return std::nullopt;
    }
    list = store(EnabledExtensionList::without(*list, uuid));
    if (!list || EnabledExtensionList::names(*list, uuid)) {
        return "GNOME's settings still enable the extension; " + how;
    }
    return std::nullopt;
}

ShellExtensionSwitch::State ShellExtensionSwitch::state(std::string_view uuid,
                                                        std::string_view busAddress) {
    std::string error;
    auto bus = BusConnection::open(busAddress, error);
    if (!bus) {
        return State::NoShell;
    }
    const std::string id(uuid);
    auto reply = bus->call(
        "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo",
        std::chrono::duration_cast<std::chrono::milliseconds>(kStepDeadline),
        [&id](sd_bus_message* m) { return sd_bus_message_append(m, "s", id.c_str()); }, error);
    if (!reply) {
        return State::NoShell;
    }
    if (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_ARRAY, "{sv}") <= 0) {
        return State::NeedsLogin;
    }
    while (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* key = nullptr;
        double value = 0;
        if (sd_bus_message_read(reply.get(), "s", &key) < 0) {
            break;
        }
        if (std::string_view(key) == "state" &&
            sd_bus_message_read(reply.get(), "v", "d", &value) >= 0) {
            return value == kEnabledState ? State::Running : State::NeedsLogin;
        }
        if (sd_bus_message_skip(reply.get(), "v") < 0 ||
            sd_bus_message_exit_container(reply.get()) < 0) {
            break;
        }
    }
    return State::NeedsLogin;
}

}  // namespace vnl::gnome
