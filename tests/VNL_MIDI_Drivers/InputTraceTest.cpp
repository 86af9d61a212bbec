// The input road's trace: silent unless switched on, and when on, one line
// per decoded control (named, with its unit) and per message it could not
// place, the keyset, layer and kind of action that ran, bounded a second.

#include "VNL_MIDI_Drivers/core/driver/input/InputTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/x11/XTestEventSink.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace vnl::driver_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A main-unit switch (channel 16, controller 0x12) and a message of no unit.
const Bytes kSwitch = {0xBF, 0x12, 0x3D};
// Status 0x80 with these bytes is expected to come out as "not recognised as a control", written
// as spaced hexadecimal bytes.
const Bytes kForeign = {0x80, 0x00, 0x05};
// M4 and M5 pressed (controls 3 and 4 of group 0), and the main unit's
// answer to the identity request.
const Bytes kM4 = {0xBF, 0x12, 0x12};
const Bytes kM5 = {0xBF, 0x12, 0x13};
// The trace prints this reply on its own line as the unit's identity reply, not as an unplaced
// message.
const Bytes kIdentityReply = {0xF0, 0x7D, 0x25, 0x03, 0x01, 0x16, 0x00, 0x00, 0x00, 0x00, 0xF7};
// The action type stored in an archive; the trace names it "key sequence action (type 0x102)".
constexpr std::int64_t kKeySequenceAction = 0x102;

// prepare may change the default model before the messages arrive.
std::string TraceOf(bool on, const std::vector<Bytes>& messages,
                    const std::function<void(TesselIOProcessor&)>& prepare = {}) {
    // The variable is unset right after the processor is built, yet the later messages are still
    // traced, so the switch is taken when the processor is constructed. Unsetting it keeps later
    // tests in the same process silent.
    if (on) {
        setenv(InputTrace::kEnvironmentVariable, "1", 1);
    }
    // The capture outlives the inner scope, so lines logged while the processor and context are
    // destroyed are captured too, before all() is read.
    log::Capture capture;
    {
        DriverContext context;
        TesselIOProcessor processor(context, nullptr);
        unsetenv(InputTrace::kEnvironmentVariable);
        // prepare runs after construction and before any message, so model changes it makes are in
        // place for the first input.
        if (prepare) {
            prepare(processor);
        }
        for (const Bytes& message : messages)
            processor.ProcessInput(message.data(), message.size());
    }
    return capture.all();
}

TEST(InputTraceTest, IsSilentUnlessTheEnvironmentSwitchesItOn) {
    // With the switch off, not a single "input:" line may appear, not even for the unplaced
    // message.
    EXPECT_EQ(TraceOf(false, {kSwitch, kForeign}).find("input:"), std::string::npos);
}

TEST(InputTraceTest, ShowsTheDecodedControlAndWhatItCouldNotPlace) {
    const std::string trace = TraceOf(true, {kSwitch, kForeign});
    EXPECT_NE(trace.find("input: Tessel main unit: "), std::string::npos) << trace;
    // The main-unit switch decodes to group 14, control 4, value 1, the same result the decoder
    // tables give for 0xBF 0x12 0x3D.
    EXPECT_NE(trace.find("(group 14 control 4) value 1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("not recognised as a control: 80 00 05"), std::string::npos) << trace;
}

TEST(InputTraceTest, NamesTheControlTheKeysetAndLayerAndTheKindOfActionThatRan) {
    const std::string trace =
        TraceOf(true, {kM5, kM4, kIdentityReply}, [](TesselIOProcessor& processor) {
            // Control 4 of group 0 is M5. M4, at control 3, keeps no action, which is why the
            // trace says it "has no action".
            VNL_DriverControl* m5 = processor.Model()->ControlAt(0, 4);
            ASSERT_NE(m5, nullptr);
            plist::Dict action;
            action.set(common::VNL_Key_ActionType, kKeySequenceAction);
            // The archive holds only the action type, so the creator builds a key sequence action
            // from defaults alone.
            m5->SetAction(processor.Parts().ActionCreator()->CreateActionFromArchive(action, m5));
        });
    for (const char* line : {
             "input: Tessel main unit: M5 (group 0 control 4) value 1",
             "input: keyset \"Default\" layer 1: M5 runs its key sequence action (type 0x102)",
             "input: keyset \"Default\" layer 1: M4 has no action",
             "input: the unit's identity reply: F0 7D 25 03 01 16 00 00 00 00 F7",
         }) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
    }
    // All three messages are placed, so no "not recognised" line may appear.
    EXPECT_EQ(trace.find("not recognised"), std::string::npos) << trace;
}

TEST(InputTraceTest, AKeySequenceWhoseEventsReachNothingIsNotSaidToRun) {
    const std::string trace = TraceOf(true, {kM5}, [](TesselIOProcessor& processor) {
        // A display that does not exist: the sink reaches nothing.
        processor.Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(
            std::make_unique<x11::XTestEventSink>("/nonexistent:0")));
        VNL_DriverControl* m5 = processor.Model()->ControlAt(0, 4);
        ASSERT_NE(m5, nullptr);
        plist::Dict action;
        action.set(common::VNL_Key_ActionType, kKeySequenceAction);
        m5->SetAction(processor.Parts().ActionCreator()->CreateActionFromArchive(action, m5));
    });
    EXPECT_NE(trace.find("M5's key sequence action (type 0x102) reaches no application"),
              std::string::npos)
        << trace;
    // When the events reach nothing, the "runs" line must not be printed; the "reaches no
    // application" line takes its place.
    EXPECT_EQ(trace.find("M5 runs"), std::string::npos) << trace;
}

// A desktop that takes the events but brings them to no application (a click
// GNOME drops, a key sent to XWayland while a native window is in front).
class SinkThatReachesNoApplication : public events::RecordingEventSink {
  public:
    // Each key down is counted as undelivered but still recorded, as a desktop that accepts the
    // event and then drops it would do.
    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override {
        ++undelivered_;
        RecordingEventSink::keyDown(keyCode, modifiers);
    }
    // The single keystroke in the test below gives a count of 1, which the trace reports as "1 of
    // its events".
    std::uint64_t undelivered() const override { return undelivered_; }

  private:
    std::uint64_t undelivered_ = 0;
};

TEST(InputTraceTest, AnActionWhoseEventsADesktopTookButBroughtNowhereIsNotSaidToRun) {
    const std::string trace = TraceOf(true, {kM5}, [](TesselIOProcessor& processor) {
        processor.Parts().SetEventPoster(
            std::make_unique<VNL_EventPoster>(std::make_unique<SinkThatReachesNoApplication>()));
        VNL_DriverControl* m5 = processor.Model()->ControlAt(0, 4);
        ASSERT_NE(m5, nullptr);
        plist::Dict stroke;
        stroke.set(common::VNL_Key_KeyCode, std::int32_t{0});
        stroke.set(common::VNL_Key_Modifiers, std::int32_t{0});
        plist::Array sequence;
        sequence.emplace_back(std::move(stroke));
        plist::Dict action;
        action.set(common::VNL_Key_ActionType, kKeySequenceAction);
        // A delay of 0 and no repeat make the action play its one keystroke at the press.
        action.set(common::VNL_Key_Delay, 0.0);
        action.set(common::VNL_Key_Repeat, std::int32_t{0});
        action.set(common::VNL_Key_Sequence, std::move(sequence));
        m5->SetAction(processor.Parts().ActionCreator()->CreateActionFromArchive(action, m5));
    });
    EXPECT_NE(trace.find("M5's key sequence action (type 0x102) reaches no application: 1 of "
                         "its events"),
              std::string::npos)
        << trace;
    EXPECT_EQ(trace.find("M5 runs"), std::string::npos) << trace;
}

TEST(InputTraceTest, AFloodLeavesAtMostTheLinesOfASecond) {
    // 5000 identical switch messages arrive with no pause. Every newline in the capture is
    // counted, including lines that do not come from the trace, so the bounds are loose on both
    // sides.
    const std::string trace = TraceOf(true, std::vector<Bytes>(5000, kSwitch));
    const auto lines = std::count(trace.begin(), trace.end(), '\n');
    EXPECT_GE(lines, static_cast<long>(InputTrace::kLinesPerSecond));
    EXPECT_LE(lines, static_cast<long>(4 * InputTrace::kLinesPerSecond)) << "the trace floods";
}

}  // namespace
}  // namespace vnl::driver_tests
