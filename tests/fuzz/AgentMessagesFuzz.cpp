// What the driver sends the background agent on the agent's port: the first
// byte picks the message, the rest is its payload, handled against an editor
// in front with a window, a text field and a button. Each input gets a fresh
// agent, on a running loop, and is looked at once the agent has answered it
// and its accessibility worker has ended. 'VStP' is left out: it opens a relay's TCP listener on the port the
// payload names, and a fuzzer must not hold real ports (its record is read by
// the message_records target).
//
// Besides surviving, the agent keeps to the message table and to what each
// message may do: a one-way message gets no reply, a request gets none or a
// reply of exactly its record's size; a payload outside the table's sizes
// changes nothing; and only the set, press and raise messages touch the
// editor's windows (asking where a window is raises it), while no message
// from the driver ever posts a key or mouse event.

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "platform/ax/MemoryAccessibility.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/fixtures/RunOn.h"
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

// What a message may have done to one element.
struct Trace {
    int presses = 0;
    int confirms = 0;
    int raises = 0;
    std::size_t valuesSet = 0;
    vnl::ax::Value value;
    bool operator==(const Trace&) const = default;
};

// What outlives one input: the agent's loop, and the desktop it answers
// about.
struct Desktop {
    Desktop() {
        executor.start();
        workspace.bringToFront({.bundleId = "com.example.editor", .pid = kEditorPid});
        auto window = ax.addWindow(kEditorPid, "Viewer", {10, 20}, {640, 480});
        auto field = window->add(Role::TextField, "_NS:6");
        field->attributes.value = std::string("12 frames");
        auto button = window->add(Role::Button, "_NS:5");
        button->attributes.position = vnl::ax::Point{100, 200};
        auto group = window->add(Role::RadioGroup, "_NS:7");
        elements = {window, field, button, group, group->add(Role::RadioButton, "_NS:8")};
    }
    ~Desktop() {
        executor.stop();
        executor.join();
    }

    std::vector<Trace> traces() const {
        std::vector<Trace> all;
        for (const auto& element : elements) {
            const auto& done = element->record;
            all.push_back({done.presses, done.confirms, done.raises, done.valuesSet.size(),
                           element->attributes.value});
        }
        return all;
    }

    vnl::runloop::Executor executor;
    vnl::runloop::ManualClock clock;
    vnl::ax::MemoryAccessibility ax{clock};
    vnl::workspace::FakeWorkspace workspace;
    vnl::events::RecordingEventSink pointer;
    std::vector<std::shared_ptr<vnl::ax::MemoryElement>> elements;
};

bool changesWindows(std::uint32_t code) {
    return code == message::kSetElementValue || code == message::kSetElementIntAsString ||
           code == message::kSetRadioGroupValue || code == message::kPressButton;
}

// The same traces but for raises, which asking for a window's place may make.
bool sameButRaises(std::vector<Trace> before, std::vector<Trace> after) {
    for (auto& trace : before)
        trace.raises = 0;
    for (auto& trace : after)
        trace.raises = 0;
    return before == after;
}

void checkReply(std::uint32_t code, std::size_t payloadSize,
                const std::optional<vnl::ports::Bytes>& reply) {
    const auto* info = vnl::common::FindMessage(code, vnl::common::Program::Driver);
    if (info == nullptr || !info->IsRequest()) {
        vnl::fuzz::require(!reply);
        return;
    }
    const bool fits = payloadSize >= info->minSize &&
                      (info->maxSize == 0 || payloadSize <= info->maxSize);
    vnl::fuzz::require(!reply || (fits && reply->size() == info->replySize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Desktop desktop;
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint32_t code = kCodes[input.byte() % kCodes.size()];
    const auto payload = input.rest();
    const auto before = desktop.traces();
    std::promise<std::optional<vnl::ports::Bytes>> answered;
    std::unique_ptr<CVNL_UserSpaceDriver> agent;
    vnl::test::runOn(desktop.executor, [&] {
        agent = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
            desktop.executor, desktop.clock, &desktop.ax, desktop.workspace, desktop.pointer,
            nullptr, nullptr});
        agent->MessageCallback(code, payload, [&answered](std::optional<vnl::ports::Bytes> bytes) {
            answered.set_value(std::move(bytes));
        });
        return 0;
    });
    const auto reply = answered.get_future().get();
    vnl::test::runOn(desktop.executor, [&] {
        agent.reset();
        return 0;
    });
    const auto after = desktop.traces();

    checkReply(code, payload.size(), reply);
    vnl::fuzz::require(desktop.pointer.events().empty());
    if (code == message::kWindowPosition)
        vnl::fuzz::require(sameButRaises(before, after));
    else if (!changesWindows(code))
        vnl::fuzz::require(before == after);
    const auto* info = vnl::common::FindMessage(code, vnl::common::Program::Driver);
    if (info != nullptr && (payload.size() < info->minSize ||
                            (info->maxSize > 0 && payload.size() > info->maxSize)))
        vnl::fuzz::require(before == after && !reply);
    return 0;
}
