#pragma once
// The processes of the system as /proc shows them, without shell pipes.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vnl::workspace {

struct ProcessInfo {
    pid_t pid = 0;
    uid_t uid = 0;
    std::string name;                  // the kernel's short name (comm), at most 15 bytes
    std::filesystem::path executable;  // empty when it cannot be read (another user's process)
};

class ProcessTable {
  public:
    // Every process this user owns.
    std::vector<ProcessInfo> ownProcesses() const;
    // One process, when it exists.
    std::optional<ProcessInfo> find(pid_t pid) const;
    // This process.
    std::optional<ProcessInfo> self() const;
};

}  // namespace vnl::workspace
