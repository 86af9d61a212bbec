/*
 * Keeps a one-line file naming an agent that was kept from starting, plus the check that decides
 * whether to write it. AnotherCopyServes scans this user's processes for one running the same
 * file, and Leave overwrites the mark with the path.
 */
#include "TesselBackgrounder/ResumeAgentMark.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/prefs/XdgFolders.h"
#include "platform/workspace/ProcessTable.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStateFolder[] = "vnl";
constexpr char kMarkName[] = "resume-agent";

}  // namespace

fs::path ResumeAgentMark::Path() {
    const std::string state = vnl::prefs::XdgFolders::stateHome();
    if (state.empty())
        return {};
    // With no state home known, the path is empty; Leave treats that as failure.
    return fs::path(state) / kStateFolder / kMarkName;
}

bool ResumeAgentMark::AnotherCopyServes(const fs::path& agent) {
    const pid_t self = getpid();
    for (const auto& process : vnl::workspace::ProcessTable().ownProcesses()) {
        // This process and processes whose executable is unknown are skipped.
        if (process.pid == self || process.executable.empty())
            continue;
        // The same file under another name (a link) is the same copy.
        std::error_code error;
        // The error_code form returns false when either path cannot be compared, such as a missing
        // file, so such a process counts as a different copy.
        if (fs::equivalent(process.executable, agent, error))
            return false;
    }
    return true;
}

bool ResumeAgentMark::Leave(const fs::path& agent) {
    const fs::path mark = Path();
    if (mark.empty()) {
        vnl::log::error("cannot note that %s is to start again: no home folder", agent.c_str());
        return false;
    }
    std::error_code error;
    // An existing folder is not an error here; a real failure is kept in error and reported below,
    // after the write is attempted.
    fs::create_directories(mark.parent_path(), error);
    // trunc replaces any earlier mark, so the file names only the latest agent kept back.
    std::ofstream out(mark, std::ios::trunc);
    out << agent.string() << '\n';
    out.close();
    if (error || !out) {
        vnl::log::error("cannot note in %s that %s is to start again", mark.c_str(), agent.c_str());
        return false;
    }
    return true;
}
