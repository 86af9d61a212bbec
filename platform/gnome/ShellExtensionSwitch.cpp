/*
 * Speaks to GNOME in two ways: the gsettings and gnome-shell programs, run by run() within a
 * deadline with their stdout captured, and the session bus through BusConnection. The settings
 * side (setting, store, change) reads a list key, edits it with EnabledExtensionList and reads it
 * back, since only the read-back shows whether the value stuck; enable and disable are built on
 * it. report asks the running shell's GetExtensionInfo, maps its numeric state to Report::State,
 * and adds ShellVersion. Failures come back as nullopt, an empty value, or a message saying what
 * to do by hand.
 */
#include "platform/gnome/ShellExtensionSwitch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gnome/BusConnection.h"
#include "platform/gnome/EnabledExtensionList.h"

extern char** environ;

namespace vnl::gnome {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr std::chrono::milliseconds kEndPoll{5};

// finished ends true only for a child that closed its output and exited with status 0 before the
// deadline; status stays -1 when nothing was spawned.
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
    // O_CLOEXEC keeps both pipe ends out of the child, except the write end that dup2 places on
    // stdout, which stays open.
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
        // A timeout or an interrupted poll loops back to work out how much time is left.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::read(pipeFds[0], buffer.data(), buffer.size());
        // End of file, or a read error, is taken as the child having finished writing.
        if (n <= 0) {
            result.finished = true;
            break;
        }
        // Output past kMaxOutput is still read but dropped, so the pipe keeps draining; one last
        // read can go up to 4095 bytes over the cap.
        if (result.output.size() < kMaxOutput) {
            result.output.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    // Its output closed is not yet its end.
    int status = 0;
    pid_t ended = 0;
    // The child gets what is left of the same deadline to exit after closing its output.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kEndPoll);
    }
    // ended is 0 at the deadline or -1 on a waitpid error; either way the child is killed and then
    // reaped.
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

constexpr const char* kSchema = "org.gnome.shell";
constexpr const char* kEnabledKey = "enabled-extensions";
constexpr const char* kDisabledKey = "disabled-extensions";
constexpr const char* kUserExtensionsOffKey = "disable-user-extensions";

// GNOME Shell's numbers for an extension's state (ExtensionState).
constexpr double kStateActive = 1;
constexpr double kStateError = 3;
constexpr double kStateOutOfDate = 4;
constexpr double kStateUninstalled = 99;

// Removes only trailing newlines and spaces.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// gsettings prints the value in GVariant text, e.g. a string list in brackets or true.
std::optional<std::string> setting(const char* key) {
    Run get = run({"gsettings", "get", kSchema, key});
    if (!get.finished) {
        return std::nullopt;
    }
    return trimmed(std::move(get.output));
}

// The value back from a change: gsettings says nothing of a change it could
// not store.
std::optional<std::string> store(const char* key, const std::string& list) {
    // The result of the set is not checked; reading the value back decides.
    run({"gsettings", "set", kSchema, key, list});
    return setting(key);
}

// A list setting with the extension added or taken out; false when the
// settings cannot be read or did not take the change.
bool change(const char* key, std::string_view uuid, bool wanted) {
    auto list = setting(key);
    // A value that cannot be read as a list gives false before anything is written.
    if (!list || !EnabledExtensionList::read(*list)) {
        return false;
    }
    // Already as wanted, so nothing is written.
    if (EnabledExtensionList::names(*list, uuid) == wanted) {
        return true;
    }
    list = store(key, wanted ? EnabledExtensionList::with(*list, uuid)
                             : EnabledExtensionList::without(*list, uuid));
    return list && EnabledExtensionList::names(*list, uuid) == wanted;
}

// Reads the ShellVersion property through Properties.Get, whose variant holds a string; any
// failure gives an empty string, which tellReport shows as plain "GNOME Shell".
std::string shellVersion(BusConnection& bus) {
    std::string error;
    auto reply = bus.call(
        "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
        std::chrono::duration_cast<std::chrono::milliseconds>(ShellExtensionSwitch::kStepDeadline),
        [](sd_bus_message* m) {
            return sd_bus_message_append(m, "ss", "org.gnome.Shell", "ShellVersion");
        },
        error);
    const char* version = nullptr;
    if (!reply || sd_bus_message_read(reply.get(), "v", "s", &version) < 0) {
        return {};
    }
    return version;
}

// GetExtensionInfo's dictionary; an empty one for an extension the shell
// does not know.
void readInfo(sd_bus_message* reply, ShellExtensionSwitch::Report& report) {
    using State = ShellExtensionSwitch::Report::State;
    // NotLoaded is the default, so an empty dictionary, as for an unknown extension, reads as not
    // loaded.
    report.state = State::NotLoaded;
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{sv}") <= 0) {
        return;
    }
    while (sd_bus_message_enter_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(reply, "s", &key) < 0) {
            return;
        }
        double state = 0;
        const char* error = nullptr;
        const std::string_view name(key);
        if (name == "state" && sd_bus_message_read(reply, "v", "d", &state) >= 0) {
            // States arrive as doubles: 1 gives Running, 3 Failed, 4 OutOfDate and 99 NotLoaded,
            // and any other number, such as 2, gives Off.
            report.state = state == kStateActive        ? State::Running
                           : state == kStateError       ? State::Failed
                           : state == kStateOutOfDate   ? State::OutOfDate
                           : state == kStateUninstalled ? State::NotLoaded
                                                        : State::Off;
        } else if (name == "error" && sd_bus_message_read(reply, "v", "s", &error) >= 0) {
            report.error = error;
        } else if (sd_bus_message_skip(reply, "v") < 0) {
            return;
        }
        if (sd_bus_message_exit_container(reply) < 0) {
            return;
        }
    }
}

}  // namespace

// Looks for an executable gnome-shell in each PATH folder, or in /usr/bin and /bin when PATH is
// unset.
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

// "GNOME Shell 48.7"
std::optional<int> ShellExtensionSwitch::installedVersion() {
    // e.g. "GNOME Shell 48.7": from_chars stops at the dot and gives 48. A failed run or output
    // without that phrase gives nothing.
    Run version = run({"gnome-shell", "--version"});
    const std::string_view words = "GNOME Shell ";
    const auto at = version.output.find(words);
    int major = 0;
    if (!version.finished || at == std::string::npos) {
        return std::nullopt;
    }
    const char* first = version.output.data() + at + words.size();
    const char* end = version.output.data() + version.output.size();
    if (std::from_chars(first, end, major).ec != std::errc{}) {
        return std::nullopt;
    }
    return major;
}

std::optional<std::string> ShellExtensionSwitch::enable(std::string_view uuid) {
    const std::string how = "enable it yourself (gnome-extensions enable " + std::string(uuid) +
                            "), then log out and in again";
    // This first read separates settings that cannot be read at all from a change that did not
    // take, so each gets its own message.
    const auto enabled = setting(kEnabledKey);
    if (!enabled || !EnabledExtensionList::read(*enabled)) {
        return "GNOME's settings cannot be read here (is the gsettings tool installed?); " + how;
    }
    // As GNOME does: out of the list that wins first.
    if (!change(kDisabledKey, uuid, false) || !change(kEnabledKey, uuid, true)) {
        return "GNOME's settings did not take the extension; " + how;
    }
    return std::nullopt;
}

std::optional<bool> ShellExtensionSwitch::userExtensionsAllowed() {
    const auto off = setting(kUserExtensionsOffKey);
    // Anything but the literal true or false, a failed run included, gives nothing.
    if (!off || (*off != "true" && *off != "false")) {
        return std::nullopt;
    }
    return *off == "false";
}

std::optional<std::string> ShellExtensionSwitch::disable(std::string_view uuid) {
    const std::string how =
        "take it out yourself (gnome-extensions disable " + std::string(uuid) + ")";
    const auto enabled = setting(kEnabledKey);
    if (!enabled || !EnabledExtensionList::read(*enabled)) {
        return "GNOME's settings cannot be read here (is the gsettings tool installed?); " + how;
    }
    // Only enabled-extensions is changed; disabled-extensions is left as it is.
    if (!change(kEnabledKey, uuid, false)) {
        return "GNOME's settings still enable the extension; " + how;
    }
    return std::nullopt;
}

ShellExtensionSwitch::Report ShellExtensionSwitch::report(std::string_view uuid,
                                                          std::string_view busAddress) {
    Report report;
    std::string error;
    auto bus = BusConnection::open(busAddress, error);
    // When the bus cannot be opened or the call fails, the report comes back as
    // default-constructed.
    if (!bus) {
        return report;
    }
    const std::string id(uuid);
    auto reply = bus->call(
        "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo",
        std::chrono::duration_cast<std::chrono::milliseconds>(kStepDeadline),
        [&id](sd_bus_message* m) { return sd_bus_message_append(m, "s", id.c_str()); }, error);
    if (!reply) {
        return report;
    }
    readInfo(reply.get(), report);
    // The version is asked only after the info call succeeded, on the same connection.
    report.shellVersion = shellVersion(*bus);
    return report;
}

}  // namespace vnl::gnome
