// TesselBackground: the background agent of the user's session. It answers
// the driver's questions about the application in front, watches the video
// editor for the driver's displays, relays raw MIDI between local TCP ports
// and the driver, and ends cleanly on SIGINT, SIGTERM and SIGHUP. One agent runs per user: a second one finds the agent's port taken
// and quits before it opens anything else.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "TesselBackgrounder/ResumeAgentMark.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/ax/RemoteAccessibility.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/midi/Client.h"
#include "platform/ports/LocalPort.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/EndDeadline.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SignalWatch.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/ProcessTable.h"
#include "platform/workspace/Workspace.h"

namespace {

constexpr const char* kProgramName = "TesselBackground";
constexpr const char* kMidiClientName = "Tessel";
constexpr const char* kAccessibilityHelper = "TesselAccessibility";
// How long a signal to end gives the agent to end in order.
constexpr std::chrono::milliseconds kEndLimit{800};

// Beside the agent's own file (the installed support folder, or the build
// tree when the agent runs from there through a link).
std::string besideThisProgram(const char* name) {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / name).string();
}

// Started at the moment another copy of the agent (a simulated suite's) took
// the port, this one is wanted once that one stops.
void noteIfAnotherCopyServes() {
    const auto self = vnl::workspace::ProcessTable().self();
    if (!self || self->executable.empty() || !ResumeAgentMark::AnotherCopyServes(self->executable))
        return;
    if (ResumeAgentMark::Leave(self->executable))
        vnl::log::info("the TesselBackground that runs is another copy than this one: noted in %s",
                       ResumeAgentMark::Path().c_str());
}

// The name is claimed first, so that a second agent quits at once; the port
// opens once the agent can serve it (openPort).
std::unique_ptr<vnl::ports::LocalPort> claimPort(vnl::runloop::Executor& executor,
                                                 std::unique_ptr<CVNL_UserSpaceDriver>& agent) {
    auto created = vnl::ports::LocalPort::claim(
        vnl::common::VNL_TesselServerCFMessagePortName, executor,
        [&agent](std::uint32_t code, std::span<const std::uint8_t> payload,
                 vnl::ports::LocalPort::Reply reply) {
            if (agent)
                agent->MessageCallback(code, payload,
                                       CVNL_UserSpaceDriver::AnswerBy(std::move(reply)));
        });
    if (created.status == vnl::ports::Status::InUse) {
        noteIfAnotherCopyServes();
        vnl::log::error("another TesselBackground runs for this user; this one quits");
        return nullptr;
    }
    if (created.status != vnl::ports::Status::Ok) {
        vnl::log::error("cannot open the port %s (%s); quitting",
                        vnl::common::VNL_TesselServerCFMessagePortName,
                        vnl::ports::toString(created.status));
        return nullptr;
    }
    return std::move(created.port);
}

// Until now the driver found no port: a request of its own failed at once,
// where one the agent could not take up yet would have kept it waiting for
// its whole time-out (and made it take the agent for stuck). The agent's
// first message tells the driver it is there.
bool openPort(vnl::ports::LocalPort& port) {
    const vnl::ports::Status status = port.open();
    if (status != vnl::ports::Status::Ok) {
        vnl::log::error("cannot open the port %s (%s); quitting",
                        vnl::common::VNL_TesselServerCFMessagePortName,
                        vnl::ports::toString(status));
        return false;
    }
    vnl::log::info("listening on the port %s", vnl::common::VNL_TesselServerCFMessagePortName);
    return true;
}

}  // namespace

int main() {
    vnl::log::open(kProgramName);
    // Destroyed last, so that it also bounds the orderly end.
    std::unique_ptr<vnl::runloop::EndDeadline> endDeadline;
    vnl::runloop::Executor executor;
    std::signal(SIGPIPE, SIG_IGN);
    auto signals = vnl::runloop::SignalWatch::create(
        executor, {SIGINT, SIGTERM, SIGHUP}, [&executor, &endDeadline](int signal) {
            vnl::log::info("signal %d: quitting", signal);
            if (endDeadline)
                endDeadline->arm();
            executor.stop();
        });
    if (!signals)
        return EXIT_FAILURE;
    // A call into the X server that never returns holds the loop, and the
    // signal with it.
    endDeadline = vnl::runloop::EndDeadline::start(signals->descriptor(), kEndLimit, EXIT_SUCCESS);
    std::unique_ptr<CVNL_UserSpaceDriver> agent;
    auto port = claimPort(executor, agent);
    if (!port)
        return EXIT_FAILURE;

    // AT-SPI's calls can block for good: they are made by a helper of ours.
    // Started first, so that it sets AT-SPI up while the rest of the start
    // (the desktop's applications read) runs: a request that comes early is
    // answered the sooner.
    auto accessibility = std::make_unique<vnl::ax::RemoteAccessibility>(
        std::vector<std::string>{besideThisProgram(kAccessibilityHelper)});
    auto preferences = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
    vnl::runloop::SteadyClock clock;
    vnl::desktop::DesktopBackends desktop(vnl::desktop::DesktopSession::find());
    auto workspace = desktop.makeWorkspace(executor);
    auto pointer = desktop.makePointerReader(
        "the driver's built-in procedures leave the pointer where they end");
    // Started before midi-server (at login) or outliving it (a restart), the
    // agent joins whichever server comes up, for as long as it runs.
    auto midi = vnl::midi::Client::open(kMidiClientName, executor,
                                        vnl::midi::Client::WithoutServer::Wait);
    if (!midi)
        vnl::log::error("cannot reach the MIDI service (%s)", vnl::midi::statusText(midi.status()));
    std::unique_ptr<vnl::midi::Client> midiClient = midi ? std::move(midi).value() : nullptr;

    agent = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
        executor, clock, accessibility.get(), *workspace, *pointer, midiClient.get(),
        preferences.get()});
    if (!openPort(*port)) {
        agent.reset();
        return EXIT_FAILURE;
    }
    executor.run();
    vnl::log::info("quit");
    port.reset();
    agent.reset();
    return EXIT_SUCCESS;
}
