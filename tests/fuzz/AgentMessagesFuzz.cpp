// What the driver sends the background agent on the agent's port: the first
// byte picks the message, the rest is its payload, handled against an editor
// in front with a window, a text field and a button. Each input gets a fresh
// agent. 'VStP' is left out: it opens a relay's TCP listener on the port the
// payload names, and a fuzzer must not hold real ports (its record is read by
// the message_records target).

#include <array>
#include <memory>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/MessageCodes.h"
#include "platform/ax/MemoryAccessibility.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

namespace message = vnl::common::message;
using vnl::ax::Role;

constexpr pid_t kEditorPid = 4242;

constexpr std::array kCodes = {
    message::kGlobalMouse,           message::kWindowPosition,
    message::kTargetWindowPosition,  message::kElementValue,
    message::kElementStringAsInt,    message::kRadioGroupValue,
    message::kElementPosition,       message::kElementParentPosition,
    message::kSetElementValue,       message::kSetElementIntAsString,
    message::kSetRadioGroupValue,    message::kPressButton,
    message::kActivateFCPX,          message::kResetFCPXPaths,
    message::kBuildElementPath,      message::kObserveClipSelection,
    message::kObserveTimelineTimecode, message::kStopObserving,
    message::kServerData,            message::kStatusRequest,
};

// What outlives one input: the loop the agent's timers are made on (never
// run), and the desktop it answers about.
struct Desktop {
    Desktop() {
        workspace.bringToFront({.bundleId = "com.example.editor", .pid = kEditorPid});
        auto window = ax.addWindow(kEditorPid, "Viewer", {10, 20}, {640, 480});
        window->add(Role::TextField, "_NS:6")->attributes.value = std::string("12 frames");
        window->add(Role::Button, "_NS:5")->attributes.position = vnl::ax::Point{100, 200};
        auto group = window->add(Role::RadioGroup, "_NS:7");
        group->add(Role::RadioButton, "_NS:8");
    }
    vnl::runloop::Executor executor;
    vnl::runloop::ManualClock clock;
    vnl::ax::MemoryAccessibility ax{clock};
    vnl::workspace::FakeWorkspace workspace;
    vnl::events::RecordingEventSink pointer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Desktop desktop;
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint32_t code = kCodes[input.byte() % kCodes.size()];
    CVNL_UserSpaceDriver agent(CVNL_UserSpaceDriver::Context{
        desktop.executor, desktop.clock, &desktop.ax, desktop.workspace, desktop.pointer,
        nullptr, nullptr});
    agent.MessageCallback(code, input.rest());
    return 0;
}
