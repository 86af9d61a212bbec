/*
 * Reads process details from the per-process folders under /proc. ownProcesses lists the folders,
 * keeps those with numeric names, reads each with readProcess and keeps those whose folder owner
 * is this user's real uid. find reads one folder by pid, and self is find for this process. A
 * process that is missing at read time yields nothing rather than an error.
 */
#include "platform/workspace/ProcessTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <system_error>

namespace vnl::workspace {
namespace {

namespace fs = std::filesystem;

const fs::path kProcRoot = "/proc";

// comm holds at most 15 bytes and a newline; anything longer is not the kernel's.
constexpr std::streamsize kMaxNameBytes = 64;

// Accepts only a whole, positive decimal name: "1234" gives 1234, while "self", "12a" and "0" give
// nothing.
std::optional<pid_t> pidFromName(const std::string& name) {
    pid_t pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

std::string readName(const fs::path& folder) {
    std::ifstream in(folder / "comm");
    std::string name(static_cast<std::size_t>(kMaxNameBytes), '\0');
    in.read(name.data(), kMaxNameBytes);
    // Keeps only the bytes actually read, so a comm file that cannot be opened leaves the name
    // empty.
    name.resize(static_cast<std::size_t>(in.gcount()));
    if (auto newline = name.find('\n'); newline != std::string::npos) {
        name.resize(newline);
    }
    return name;
}

std::optional<ProcessInfo> readProcess(const fs::path& folder, pid_t pid) {
    struct stat status {};
    // The folder's owner stands for the process's uid. A failing stat means the process is gone.
    if (stat(folder.c_str(), &status) != 0) {
        return std::nullopt;
    }
    ProcessInfo info;
    info.pid = pid;
    info.uid = status.st_uid;
    info.name = readName(folder);
    std::error_code error;
    // read_symlink fails for processes whose exe link this user may not read, and the path is then
    // left empty.
    info.executable = fs::read_symlink(folder / "exe", error);
    if (error) {
        info.executable.clear();
    }
    return info;
}

}  // namespace

std::vector<ProcessInfo> ProcessTable::ownProcesses() const {
    std::vector<ProcessInfo> processes;
    uid_t me = getuid();
    std::error_code error;
    // A listing error ends the loop, and the processes found so far are returned.
    for (fs::directory_iterator it(kProcRoot, error), end; !error && it != end;
         it.increment(error)) {
        auto pid = pidFromName(it->path().filename().string());
        if (!pid) {
            continue;
        }
        // A process may end between the listing and the read: it is simply not there.
        if (auto info = readProcess(it->path(), *pid); info && info->uid == me) {
            processes.push_back(std::move(*info));
        }
    }
    return processes;
}

std::optional<ProcessInfo> ProcessTable::find(pid_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    return readProcess(kProcRoot / std::to_string(pid), pid);
}

std::optional<ProcessInfo> ProcessTable::self() const {
    return find(getpid());
}

}  // namespace vnl::workspace
