// The process list read from /proc.

#include <gtest/gtest.h>

#include "platform/workspace/ProcessTable.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace vnl::workspace {
namespace {

// The table's entry for this process is checked against what /proc/self reports, and every listed
// process must have this process's uid.
TEST(ProcessTable, ListsThisProcessWithItsNameAndProgram) {
    ProcessTable table;
    std::string comm;
    std::getline(std::ifstream("/proc/self/comm"), comm);

    auto own = table.ownProcesses();
    auto me = std::ranges::find(own, getpid(), &ProcessInfo::pid);
    ASSERT_NE(me, own.end());
    EXPECT_EQ(me->name, comm);
    EXPECT_EQ(me->executable, std::filesystem::read_symlink("/proc/self/exe"));
    EXPECT_EQ(me->uid, getuid());
    EXPECT_TRUE(std::ranges::all_of(own, [](const ProcessInfo& p) { return p.uid == getuid(); }));
}

// The child is reaped before the table is read, so its pid names no live process; pid 0 is never
// found, while the test's own pid is.
TEST(ProcessTable, AnEndedProcessIsNotFound) {
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    ProcessTable table;
    EXPECT_FALSE(table.find(child));
    EXPECT_FALSE(table.find(0));
    EXPECT_TRUE(table.find(getpid()));
}

}  // namespace
}  // namespace vnl::workspace
