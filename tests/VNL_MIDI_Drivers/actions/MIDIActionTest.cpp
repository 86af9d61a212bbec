// MIDI actions: the exact flagged bytes each control kind hands the driver's
// public source, in native and custom mode, and what they answer when a host
// application sends MIDI back to the driver. The actions meet a fake of the
// one service they send through, the host MIDI output.

#include <gtest/gtest.h>

#include <chrono>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/fakes/FakeHostMIDIOutput.h"
#include "tests/VNL_MIDI_Drivers/fakes/ServiceBench.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;
using Bytes = std::vector<std::uint8_t>;
namespace keys = common;

// Builds a stored MIDI action; an empty message or second message leaves its key unset, which is
// how these tests store an action with no message.
plist::Dict MIDIDict(std::int64_t code, std::int32_t mode, const Bytes& message = {},
                     const Bytes& second = {}) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_MIDIMode, std::int64_t{mode});
    if (!message.empty()) {
        d.set(keys::VNL_Key_MIDIMessage, plist::Data{message});
    }
    if (!second.empty()) {
        d.set(keys::VNL_Key_MIDIMessage2, plist::Data{second});
    }
    return d;
}

constexpr std::int32_t kNative = VNL_DriverMIDIAction::kNativeMode;
constexpr std::int32_t kCustom = VNL_DriverMIDIAction::kCustomMode;

class MIDIActionTest : public ::testing::Test, public driver_fakes::ServiceBench {
  protected:
    // The fake host output is given to the context before any test body runs, so every message an
    // action sends lands in host.sent.
    MIDIActionTest() { context.SetHostMIDI(&host); }
    // The fake goes before the model, a base: the context forgets it first.
    ~MIDIActionTest() override { context.SetHostMIDI(nullptr); }

    // Wraps raw bytes as a message from the unit, so a native action has something to pass on.
    void executeWith(VNL_DriverAction* action, std::int32_t value, const Bytes& raw,
                     ControlAxis axis = ControlAxis::First) {
        VNL_MIDIMessage message;
        message.SetMessage(raw.data(), static_cast<std::uint32_t>(raw.size()));
        action->Execute(axis, value, &message);
    }
    // Empties host.sent as it returns it, so each check sees only what was sent since the last
    // one.
    std::vector<Bytes> takeToHost() { return std::exchange(host.sent, {}); }
    // What the selected keyset's responders write for one host message.
    Bytes fromHost(const Bytes& message) {
        std::uint8_t out[512];
        // UnmapMessage writes the answer into out and returns how many bytes it wrote; an empty
        // result means no responder took the message.
        const std::uint32_t n = model->SelectedKeyset()->Unmapper().UnmapMessage(message, out);
        return Bytes(out, out + n);
    }
    // The outgoing message that lights a control, used as an expected answer; length goes in as
    // the buffer size and comes back as the message size.
    Bytes lampOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        std::uint8_t buffer[128];
        std::uint32_t length = sizeof buffer;
        EXPECT_TRUE(constants.ControlAndGroupToOutgoingMIDIMessage(group, index, value, buffer,
                                                                   length, true));
        return Bytes(buffer, buffer + length);
    }
    // Moves the fake clock by a number of seconds, converted to the clock's own duration type.
    void advance(double seconds) {
        clock.advance(std::chrono::duration_cast<runloop::Clock::Duration>(
            std::chrono::duration<double>(seconds)));
    }

    driver_fakes::FakeHostMIDIOutput host;
};

TEST_F(MIDIActionTest, ACustomButtonSendsItsMessageWithThePressAndTheRelease) {
    VNL_DriverAction* button = assign(control(Index(ControlGroup::MKeys), 0),
                                      MIDIDict(0x104, kCustom, {0x90, 0x3C, 0xF1}));
    button->Execute(ControlAxis::First, 1, nullptr);
    button->Execute(ControlAxis::First, 0, nullptr);
    // The stored 0xF1 byte is filled with 0x7F on the press and 0x00 on the release, and the flag
    // byte 0x09 goes in front.
    EXPECT_EQ(takeToHost(),
              (std::vector<Bytes>{{0x09, 0x90, 0x3C, 0x7F}, {0x09, 0x90, 0x3C, 0x00}}));
    EXPECT_EQ(button->LastValue(), 0);
}

TEST_F(MIDIActionTest, NativeActionsSendWhatTheControlSends) {
    const std::uint32_t m = Index(ControlGroup::MKeys);
    VNL_DriverAction* button = assign(control(m, 3), MIDIDict(0x104, kNative));
    button->Execute(ControlAxis::First, 1, nullptr);
    std::uint8_t expected[64];
    std::uint32_t length = sizeof expected;
    // The expected native press is what the constants give for M4 pressed, with its flag already
    // in front.
    ASSERT_TRUE(constants.ControlAndGroupToIncomingMIDIMessage(m, 3, 1, expected, length));
    ASSERT_GT(length, 0u);

    VNL_DriverAction* encoder =
        assign(control(Index(ControlGroup::LeftEncoders), 0), MIDIDict(0x204, kNative));
    executeWith(encoder, 1, {0xBF, 0x10, 0x01});
    encoder->Execute(ControlAxis::First, 2, nullptr);  // not from the unit: nothing to pass on
    // The encoder passes on the unit's own bytes behind the flag 0x0B; the button's message comes
    // first because it was sent first.
    EXPECT_EQ(takeToHost(),
              (std::vector<Bytes>{Bytes(expected, expected + length), {0x0B, 0xBF, 0x10, 0x01}}));
}

TEST_F(MIDIActionTest, EncoderValuesFillThePlaceholderAsSevenBitNumbers) {
    VNL_DriverAction* encoder = assign(control(Index(ControlGroup::LeftEncoders), 0),
                                       MIDIDict(0x204, kCustom, {0xB0, 0x10, 0xF1}));
    // Values are written as seven-bit two's complement: -1 becomes 0x7F, and 3 stays 0x03.
    encoder->Execute(ControlAxis::First, -1, nullptr);
    encoder->Execute(ControlAxis::First, 3, nullptr);
    EXPECT_EQ(takeToHost(),
              (std::vector<Bytes>{{0x0B, 0xB0, 0x10, 0x7F}, {0x0B, 0xB0, 0x10, 0x03}}));
}

TEST_F(MIDIActionTest, AFaderResolutionSendsOnlyChangedCoarseValues) {
    plist::Dict fine = MIDIDict(0x204, kCustom, {0xB0, 0x07, 0xF1});
    fine.set(keys::VNL_Key_FaderResolution, std::int64_t{1});
    VNL_DriverAction* fader = assign(control(Index(ControlGroup::Faders), 0), fine);
    // With resolution 1 the position is halved: 6 and 7 both give 3, so 7 sends nothing, and 8
    // gives 4.
    for (std::int32_t position : {6, 7, 8}) {
        fader->Execute(ControlAxis::First, position, nullptr);
    }
    EXPECT_EQ(takeToHost(),
              (std::vector<Bytes>{{0x0B, 0xB0, 0x07, 0x03}, {0x0B, 0xB0, 0x07, 0x04}}));
}

TEST_F(MIDIActionTest, AnEightBitFaderHalvesItsPositionAndItsTopSends7F) {
    VNL_DriverAction* fader = assign(control(Index(ControlGroup::Faders), 1),
                                     MIDIDict(0x609, kCustom, {0xB1, 0x07, 0xF1}));
    // 254 and 255 both send 0x7F and 3 sends 0x02; unlike the resolution case, a repeated value is
    // sent again.
    for (std::int32_t position : {254, 255, 3}) {
        fader->Execute(ControlAxis::First, position, nullptr);
    }
    EXPECT_EQ(takeToHost(),
              (std::vector<Bytes>{
                  {0x0B, 0xB1, 0x07, 0x7F}, {0x0B, 0xB1, 0x07, 0x7F}, {0x0B, 0xB1, 0x07, 0x02}}));
}

TEST_F(MIDIActionTest, ATrackballUsesAMessagePerAxisAndThinsOutEachAxis) {
    VNL_DriverKeyset* keyset = model->KeysetAt(0);
    VNL_DriverAction* ball =
        assign(control(Index(ControlGroup::Trackballs), 0),
               MIDIDict(0x304, kCustom, {0xB0, 0x20, 0xF1}, {0xB0, 0x21, 0xF1}));
    // The time the trackball waits between messages on one axis, taken from the keyset's
    // sensitivity.
    const double interval = VNL_Driver4WayControl::TimeIntervalFromSensitivity(
        static_cast<std::uint32_t>(keyset->GetTrackballSensitivity()));
    advance(1.0);
    // Each axis keeps its own time. Values at half an interval are dropped on both axes, but the 0
    // after them still goes, and 4 goes once a full interval has passed. The -2 on the second axis
    // is sent as 0x7E.
    ball->Execute(ControlAxis::First, 2, nullptr);
    ball->Execute(ControlAxis::Second, -2, nullptr);
    advance(interval / 2);
    ball->Execute(ControlAxis::First, 5, nullptr);   // too soon on axis 0: dropped whole
    ball->Execute(ControlAxis::Second, 1, nullptr);  // too soon on axis 1 as well
    ball->Execute(ControlAxis::First, 0, nullptr);   // the rest value always goes
    advance(interval);
    ball->Execute(ControlAxis::First, 4, nullptr);
    EXPECT_EQ(takeToHost(), (std::vector<Bytes>{{0x0B, 0xB0, 0x20, 0x02},
                                                {0x0B, 0xB0, 0x21, 0x7E},
                                                {0x0B, 0xB0, 0x20, 0x00},
                                                {0x0B, 0xB0, 0x20, 0x04}}));
    EXPECT_EQ(ball->LastValue(), 4);
}

TEST_F(MIDIActionTest, OddStoredMessagesSendNothing) {
    log::Capture capture;
    struct Case {
        const char* what;
        std::int32_t mode;
        Bytes message;
    };
    // Each case stores a message the action cannot use: mode 0, custom mode with no bytes, or
    // custom mode with five bytes where the other tests store three.
    const Case cases[] = {
        {"no mode", 0, {0x90, 0x3C, 0xF1}},
        {"custom without a message", kCustom, {}},
        {"custom message too long", kCustom, {0x90, 0x3C, 0xF1, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNL_DriverAction* button =
            assign(control(Index(ControlGroup::MKeys), 0), MIDIDict(0x104, c.mode, c.message));
        button->Execute(ControlAxis::First, 1, nullptr);
        EXPECT_TRUE(takeToHost().empty());
    }
    // Of the three refusals, only the one for the five-byte message is looked for in the log.
    EXPECT_TRUE(capture.contains("refused a stored MIDI message of 5 bytes"));
}

// --- Host MIDI answered -------------------------------------------------------

TEST_F(MIDIActionTest, AHostEchoOfACustomNoteLightsTheButtonAndSetsItsValue) {
    const std::uint32_t m = Index(ControlGroup::MKeys);
    VNL_DriverControl& button = control(m, 2);
    // Checked first, so the test fails plainly if this button cannot answer host MIDI at all.
    ASSERT_TRUE(button.RespondsToMIDI());
    assign(button, MIDIDict(0x104, kCustom, {0x90, 0x3C, 0xF1}));
    // The host's echo of the note is answered with the button's lamp message for the same
    // velocity, and the button's value is set to that velocity.
    EXPECT_EQ(fromHost({0x90, 0x3C, 0x7F}), lampOf(m, 2, 0x7F));
    EXPECT_EQ(button.Value(), 0x7F);
    EXPECT_EQ(fromHost({0x90, 0x3C, 0x00}), lampOf(m, 2, 0));
    EXPECT_EQ(button.Value(), 0);
    // Another note, a shorter message, another channel: not this button's.
    EXPECT_EQ(fromHost({0x90, 0x3D, 0x7F}), Bytes{});
    EXPECT_EQ(fromHost({0x90, 0x3C}), Bytes{});
    EXPECT_EQ(fromHost({0x91, 0x3C, 0x7F}), Bytes{});
}

TEST_F(MIDIActionTest, ANativeButtonAnswersItsOwnFeedbackOnlyOnTheSelectedLayer) {
    const std::uint32_t m = Index(ControlGroup::MKeys);
    // M4 gets its action on layer 0 and M5 on layer 1; only the selected layer's responders
    // answer, so M5's feedback gets nothing at first.
    assign(control(m, 3, 0), MIDIDict(0x104, kNative));
    assign(control(m, 4, 1), MIDIDict(0x104, kNative));
    EXPECT_EQ(fromHost(lampOf(m, 3, 1)), lampOf(m, 3, 1));
    EXPECT_EQ(fromHost(lampOf(m, 4, 1)), Bytes{});
    // Selecting layer 1 makes M5's feedback answered.
    ASSERT_TRUE(model->KeysetAt(0)->SetSelectedLayerIndex(1));
    EXPECT_EQ(fromHost(lampOf(m, 4, 1)), lampOf(m, 4, 1));
}

TEST_F(MIDIActionTest, AFaderActionHandsTheHostsVolumeToTheUnitUnchanged) {
    const std::uint32_t faders = Index(ControlGroup::Faders);
    ASSERT_TRUE(control(faders, 0).RespondsToMIDI());
    assign(control(faders, 0), MIDIDict(0x204, kCustom, {0xB0, 0x07, 0xF1}));
    // Controller 7 and controller 0x27, which is its fine part in the MIDI standard, both come
    // back unchanged; controller 0x0A is not this fader's.
    EXPECT_EQ(fromHost({0xB0, 0x07, 0x64}), (Bytes{0xB0, 0x07, 0x64}));
    EXPECT_EQ(fromHost({0xB0, 0x27, 0x10}), (Bytes{0xB0, 0x27, 0x10}));
    EXPECT_EQ(fromHost({0xB0, 0x0A, 0x64}), Bytes{});
}

TEST_F(MIDIActionTest, AReplacedActionStopsAnswering) {
    const std::uint32_t m = Index(ControlGroup::MKeys);
    VNL_DriverControl& button = control(m, 2);
    VNL_Driver_MIDIUnampper& unmapper = model->KeysetAt(0)->Unmapper();
    assign(button, MIDIDict(0x104, kCustom, {0x90, 0x3C, 0xF1}));
    // ResponderCount counts the responders listening to one status byte.
    EXPECT_EQ(unmapper.ResponderCount(0x90), 1u);
    // A new action in custom mode listens to its own status byte only.
    assign(button, MIDIDict(0x104, kCustom, {0xB2, 0x10, 0xF1}));
    EXPECT_EQ(unmapper.ResponderCount(0x90), 0u);
    EXPECT_EQ(unmapper.ResponderCount(0xB2), 1u);
    EXPECT_EQ(fromHost({0x90, 0x3C, 0x7F}), Bytes{});
    // Removing the action also removes its responder.
    button.SetAction(nullptr);
    EXPECT_EQ(unmapper.ResponderCount(0xB2), 0u);
}

TEST(FourWaySensitivityIntervals, RunFromAThirdOfASecondToASixtieth) {
    // The interval runs from about a third of a second at sensitivity 0 down to a sixtieth at 100;
    // 250 gives the same as 100.
    EXPECT_DOUBLE_EQ(VNL_Driver4WayControl::TimeIntervalFromSensitivity(0), 0.333333);
    EXPECT_DOUBLE_EQ(VNL_Driver4WayControl::TimeIntervalFromSensitivity(50), 0.0958333);
    EXPECT_DOUBLE_EQ(VNL_Driver4WayControl::TimeIntervalFromSensitivity(99), 0.0166983);
    EXPECT_DOUBLE_EQ(VNL_Driver4WayControl::TimeIntervalFromSensitivity(100), 0.0166667);
    EXPECT_DOUBLE_EQ(VNL_Driver4WayControl::TimeIntervalFromSensitivity(250), 0.0166667);
}

}  // namespace
}  // namespace vnl::action_tests
