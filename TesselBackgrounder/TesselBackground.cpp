// TesselBackground: the background agent of the user's session. It answers
// the driver's questions about the application in front, watches the video
// editor for the driver's displays, relays raw MIDI between local TCP ports
// and the driver, and ends cleanly on SIGINT, SIGTERM and SIGHUP. One agent runs per user: a second one finds the agent's port taken
// and quits before it opens anything else.

#include <csignal>
#include <cstdlib>
#include <memory>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "TesselBackgrounder/ResumeAgentMark.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/ax/AtspiAccessibility.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/midi/Client.h"
#include "platform/ports/LocalPort.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SignalWatch.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/ProcessTable.h"
#include "platform/workspace/Workspace.h"

namespace {

constexpr const char* kProgramName = "TesselBackground";
constexpr const char* kMidiClientName = "Tessel";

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

std::unique_ptr<vnl::ports::LocalPort> claimPort(vnl::runloop::Executor& executor,
                                                 std::unique_ptr<CVNL_UserSpaceDriver>& agent) {
    auto created = vnl::ports::LocalPort::create(
        vnl::common::VNL_TesselServerCFMessagePortName, executor,
        [&agent](std::uint32_t code, std::span<const std::uint8_t> payload) {
            return agent ? agent->MessageCallback(code, payload) : std::nullopt;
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
    vnl::log::info("listening on the port %s", vnl::common::VNL_TesselServerCFMessagePortName);
    return std::move(created.port);
}

}  // namespace

int main() {
    vnl::log::open(kProgramName);
    vnl::runloop::Executor executor;
    std::signal(SIGPIPE, SIG_IGN);
    auto signals = vnl::runloop::SignalWatch::create(
        executor, {SIGINT, SIGTERM, SIGHUP}, [&executor](int signal) {
            vnl::log::info("signal %d: quitting", signal);
            executor.stop();
        });
    if (!signals)
        return EXIT_FAILURE;
    std::unique_ptr<CVNL_UserSpaceDriver> agent;
    auto port = claimPort(executor, agent);
    if (!port)
        return EXIT_FAILURE;

    auto preferences = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
    vnl::runloop::SteadyClock clock;
    vnl::desktop::DesktopBackends desktop(vnl::desktop::DesktopSession::find());
    auto workspace = desktop.makeWorkspace(executor);
    auto pointer = desktop.makePointerReader("the driver is told the pointer is at (0, 0)");
    auto accessibility = vnl::ax::AtspiAccessibility::open();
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
    executor.run();
    vnl::log::info("quit");
    port.reset();
    agent.reset();
    return EXIT_SUCCESS;
}
