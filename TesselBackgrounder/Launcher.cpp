/*
 * Starts the background agent for this user once and logs the result. It lists the places the
 * agent may be installed, picks the first runnable one, and starts it detached. It does nothing
 * when the agent's port name is already claimed. In that case, if the running agent is another
 * copy, it leaves a mark naming the kept-back one.
 */
#include "TesselBackgrounder/Launcher.h"

#include "TesselBackgrounder/ResumeAgentMark.h"
#include "VNLCommon/MessageCodes.h"
#include "platform/log/Log.h"
#include "platform/ports/LocalPort.h"
#include "platform/prefs/XdgFolders.h"
#include "platform/workspace/ProcessLauncher.h"
#include "platform/workspace/ProcessTable.h"

namespace fs = std::filesystem;
using vnl::workspace::ProcessLauncher;

namespace {

void LogOutcome(std::string_view version, const fs::path& agent, bool launched) {
    vnl::log::info("VNL Launcher version %s launchApplication %s returned %d",
                   Launcher::VersionText(version).c_str(), agent.c_str(), launched ? 1 : 0);
}

}  // namespace

std::vector<fs::path> Launcher::AgentCandidates() {
    std::vector<fs::path> candidates;
    // First candidate: the agent beside this program's own executable.
    if (auto self = vnl::workspace::ProcessTable().self(); self && !self->executable.empty())
        candidates.push_back(self->executable.parent_path() / kAgentProgram);
    const std::string dataHome = vnl::prefs::XdgFolders::dataHome();
    if (!dataHome.empty()) {
        fs::path installed = fs::path(dataHome) / kSupportFolder / kAgentProgram;
        // The support-folder path is skipped when it equals the first candidate, so the same file
        // is never listed twice.
        if (candidates.empty() || candidates.front() != installed)
            candidates.push_back(std::move(installed));
    }
    return candidates;
}

std::string Launcher::VersionText(std::string_view version) {
    // Versions of up to 31 characters are logged as given; for example, a 32-character version is
    // logged as "unknown version".
    if (version.empty() || version.size() > kMaxVersionLength)
        return "unknown version";
    return std::string(version);
}

bool Launcher::AgentRuns() {
    // A running agent holds its port's name from the first moment of its
    // start, before the port opens; a crashed one holds nothing.
    return vnl::ports::LocalPort::claimed(vnl::common::VNL_TesselServerCFMessagePortName);
}

bool Launcher::Launch(std::string_view version) {
    const std::vector<fs::path> candidates = AgentCandidates();
    // The default is the last candidate, or the bare program name when there are none. If no
    // candidate is runnable, this default fails the runnable check below and the failure is logged
    // under its path.
    fs::path agent = candidates.empty() ? fs::path(kAgentProgram) : candidates.back();
    for (const fs::path& candidate : candidates) {
        if (ProcessLauncher::isRunnable(candidate)) {
            agent = candidate;
            break;
        }
    }
    if (AgentRuns()) {
        // The mark is left only after another copy is seen to serve. If writing it fails, the
        // plain message is logged instead.
        if (ResumeAgentMark::AnotherCopyServes(agent) && ResumeAgentMark::Leave(agent))
            vnl::log::info("%s already runs for this user, another copy than %s; nothing started "
                           "(noted in %s, to start it once that one stops)",
                           kAgentProgram, agent.c_str(), ResumeAgentMark::Path().c_str());
        else
            vnl::log::info("%s already runs for this user; nothing started", kAgentProgram);
        // A running agent counts as success even though nothing was started here.
        LogOutcome(version, agent, true);
        return true;
    }
    if (!ProcessLauncher::isRunnable(agent)) {
        vnl::log::error("no %s to start: looked beside the launcher and in the support folder",
                        kAgentProgram);
        LogOutcome(version, agent, false);
        return false;
    }
    const auto launched = ProcessLauncher::launchDetached(agent);
    if (launched.error)
        vnl::log::error("cannot start %s: %s", agent.c_str(), launched.error.message().c_str());
    else
        vnl::log::info("started %s (process %d)", agent.c_str(), static_cast<int>(launched.pid));
    LogOutcome(version, agent, !launched.error);
    return !launched.error;
}
