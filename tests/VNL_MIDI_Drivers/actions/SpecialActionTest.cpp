// Special actions: layer selection and its lamps, the trackball sensitivity,
// developer reports and raw Ethernet sends to the keyset's relay, with the
// exact bytes that go to the unit and to the relay. The actions meet only
// fakes of the two services they use, the unit output and the editor link.

#include <gtest/gtest.h>

#include <algorithm>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_Driver4WaySpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/fakes/FakeEditorLink.h"
#include "tests/VNL_MIDI_Drivers/fakes/FakeUnitOutput.h"
#include "tests/VNL_MIDI_Drivers/fakes/ServiceBench.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;
using Bytes = std::vector<std::uint8_t>;
using RelaySend = driver_fakes::FakeEditorLink::RelaySend;
using Report = driver_fakes::FakeEditorLink::Report;
namespace keys = common;

// The value every relay send carries when the keyset has no relay target of its own, as the
// default keyset 0 does.
constexpr std::uint32_t kNoTarget = 0x2D2D2D2D;   // '----'
constexpr std::uint32_t kSignature = 0x53696731;  // 'Sig1'
constexpr std::uint32_t kTarget = 0x54677431;     // 'Tgt1'
// The code that each developer report in this file carries, whatever the control or keyset.
constexpr std::uint32_t kVCtl = 0x5643746C;

// Builds the archive of a special action as the factory reads it, with the mode widened to 64
// bits. This file passes 0x105 with buttons, 0x205 with rings, encoders and faders, 0x305 with a
// trackball and 0x505 with the jog.
plist::Dict SpecialDict(std::int64_t code, std::int32_t mode) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_SpecialMode, std::int64_t{mode});
    return d;
}

// The base has already made the model, so the constructor only adds the two fakes. Each test then
// reads exactly what the actions sent to the unit and to the editor link.
class SpecialActionTest : public ::testing::Test, public driver_fakes::ServiceBench {
  protected:
    SpecialActionTest() {
        context.SetUnitOutput(&unit);
        context.SetEditor(&editor);
    }
    // The fakes go before the model, a base: the context forgets them first.
    ~SpecialActionTest() override {
        context.SetUnitOutput(nullptr);
        context.SetEditor(nullptr);
    }

    // The unit's message for a control in a state, as controls write it.
    Bytes controlMessage(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        // The length goes in as the buffer's capacity and comes back as the size of the message
        // written, which is all the slice keeps.
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        constants.ControlAndGroupToOutgoingMIDIMessage(group, index, value, buffer, length, true);
        return Bytes(buffer, buffer + length);
    }
    bool sentToUnit(const Bytes& message) const {
        // Any recorded message matches: neither order nor count is checked.
        return std::find(unit.sent.begin(), unit.sent.end(), message) != unit.sent.end();
    }
    // A hardware event with its message, as dispatch hands it to the control.
    void executeWith(VNL_DriverAction* action, std::int32_t value, const Bytes& raw,
                     ControlAxis axis = ControlAxis::First) {
        // The action sees these bytes as the event's message; calls to Execute with nullptr
        // instead stand for an event that did not come from the unit.
        VNL_MIDIMessage message;
        message.SetMessage(raw.data(), static_cast<std::uint32_t>(raw.size()));
        action->Execute(axis, value, &message);
    }
    // Keyset 1: an application keyset whose relay is named apart from its
    // signature.
    void addApplicationKeyset() {
        // Reports from keyset 1's controls carry its signature and relay sends carry its target,
        // which is how the tests tell the two apart.
        plist::Dict k;
        k.set(keys::VNL_Key_Name, std::string("Application"));
        k.set(keys::VNL_Key_Signature, std::string("Sig1"));
        k.set(keys::VNL_Key_AppTargetID, std::string("Tgt1"));
        model->InsertKeyset(1, model->CreateKeysetFromArchive(k));
    }

    driver_fakes::FakeUnitOutput unit;
    driver_fakes::FakeEditorLink editor;
};

TEST_F(SpecialActionTest, ALayerSelectorSelectsItsLayerAndLightsOnlyItself) {
    const std::uint32_t m = Index(ControlGroup::MKeys);
    // Every layer gets the same four selectors, so once layer 2 is selected its M keys still hold
    // them and their values can be read there.
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            assign(
                control(m, i, layer),
                SpecialDict(0x105, VNL_DriverSpecialAction::kLayer1SelectorMode + std::int32_t(i)));
        }
    }
    VNL_DriverKeyset* keyset = model->KeysetAt(0);
    model->ActivateSelectedKeyset();
    unit.sent.clear();

    VNL_DriverAction* layer3 = control(m, 2).Action();
    // M key 2 holds the third selector mode. A press (value 1) with no hardware message selects
    // layer index 2, sends the on state for key 2, and sends the off state for keys 0, 1 and 3.
    layer3->Execute(ControlAxis::First, 1, nullptr);
    EXPECT_EQ(keyset->SelectedLayerIndex(), 2u);
    EXPECT_TRUE(sentToUnit(controlMessage(m, 2, 1)));
    EXPECT_FALSE(sentToUnit(controlMessage(m, 2, 0)));
    for (std::uint32_t other : {0u, 1u, 3u}) {
        EXPECT_TRUE(sentToUnit(controlMessage(m, other, 0))) << other;
        EXPECT_FALSE(sentToUnit(controlMessage(m, other, 1))) << other;
    }
    // The lamp states also land in the controls of the newly selected layer.
    EXPECT_EQ(control(m, 2, 2).Value(), 1);
    EXPECT_EQ(control(m, 0, 2).Value(), 0);

    layer3->Execute(ControlAxis::First, 0, nullptr);
    EXPECT_EQ(keyset->SelectedLayerIndex(), 2u);
}

TEST_F(SpecialActionTest, LayerSelectionIsNotOfferedOnTheRAndBButtons) {
    // The same selector mode on an R key is ignored, and the keyset stays on layer 0.
    VNL_DriverAction* r =
        assign(control(Index(ControlGroup::RKeys), 0),
               SpecialDict(0x105, VNL_DriverSpecialAction::kLayer1SelectorMode + 2));
    r->Execute(ControlAxis::First, 1, nullptr);
    EXPECT_EQ(model->KeysetAt(0)->SelectedLayerIndex(), 0u);
}

TEST_F(SpecialActionTest, AnEncoderTurnsTheTrackballSensitivityInBoundedSteps) {
    VNL_DriverKeyset* keyset = model->KeysetAt(0);
    VNL_DriverAction* ring =
        assign(control(Index(ControlGroup::TrackballRings), 0),
               SpecialDict(0x205, VNL_DriverSpecialAction::kTrackballSensitivityMode));
    // Each count from a ring moves the sensitivity a third: 8 → 8.333 → 8.667 → 9.
    ASSERT_FLOAT_EQ(keyset->GetTrackballSensitivity(), 8.0f);
    for (float expected : {8.0f + 1.0f / 3, 8.0f + 2.0f / 3, 9.0f}) {
        ring->Execute(ControlAxis::First, 1, nullptr);
        EXPECT_NEAR(keyset->GetTrackballSensitivity(), expected, 1e-5);
    }
    ring->Execute(ControlAxis::First, 0, nullptr);

    VNL_DriverAction* right =
        assign(control(Index(ControlGroup::RightEncoders), 0),
               SpecialDict(0x205, VNL_DriverSpecialAction::kTrackballSensitivityMode));
    // A right encoder moves it a tenth per count, so 40 counts take it from 9 to 13.
    right->Execute(ControlAxis::First, 40, nullptr);
    EXPECT_NEAR(keyset->GetTrackballSensitivity(), 13.0f, 1e-5);
    right->Execute(ControlAxis::First, 0, nullptr);

    // At 100 a further positive turn leaves the value at 100 and sends nothing to the unit.
    keyset->SetTrackballSensitivity(100.0f, 0);
    unit.sent.clear();
    right->Execute(ControlAxis::First, 5, nullptr);
    EXPECT_FLOAT_EQ(keyset->GetTrackballSensitivity(), 100.0f);
    EXPECT_TRUE(unit.sent.empty());
}

TEST_F(SpecialActionTest, DeveloperModeReportsEveryEventUnderTheKeysetsSignature) {
    addApplicationKeyset();
    const std::uint32_t r = Index(ControlGroup::RKeys);
    const std::uint32_t b = Index(ControlGroup::BKeys);
    const std::uint32_t enc = Index(ControlGroup::LeftEncoders);
    const auto developer = SpecialDict(0x105, VNL_DriverSpecialAction::kDeveloperMode);
    // An encoder's turn is reported with its signed count, -3 here, on axis 0.
    assign(control(enc, 1, 0, 1), SpecialDict(0x205, VNL_DriverSpecialAction::kDeveloperMode))
        ->Execute(ControlAxis::First, -3, nullptr);
    assign(control(r, 1, 0, 1), developer)->Execute(ControlAxis::First, 1, nullptr);
    assign(control(b, 2, 0, 1), developer)->Execute(ControlAxis::First, 0, nullptr);
    // Outside edit mode the R press is reported under the B group and the B release under the R
    // group. With the editor in front, the next R release is reported under its own group.
    editor.editMode = true;
    control(r, 1, 0, 1).Action()->Execute(ControlAxis::First, 0, nullptr);
    EXPECT_EQ(editor.reports, (std::vector<Report>{{kVCtl, kSignature, enc, 1, 0, -3},
                                                   {kVCtl, kSignature, b, 1, 0, 1},
                                                   {kVCtl, kSignature, r, 2, 0, 0},
                                                   {kVCtl, kSignature, r, 1, 0, 0}}));
}

TEST_F(SpecialActionTest, RawEthernetSendsTheHardwareMessageToTheKeysetsRelay) {
    addApplicationKeyset();
    const auto raw = SpecialDict(0x105, VNL_DriverSpecialAction::kRawEthernetMode);
    VNL_DriverAction* button = assign(control(Index(ControlGroup::MKeys), 0, 0, 1), raw);
    executeWith(button, 1, {0x90, 0x10, 0x7F});
    button->Execute(ControlAxis::First, 0, nullptr);  // not from the unit: nothing to pass on
    VNL_DriverAction* fader = assign(control(Index(ControlGroup::Faders), 9, 0, 1),
                                     SpecialDict(0x205, VNL_DriverSpecialAction::kRawEthernetMode));
    // The relayed pair matches the fader's value scaled to 14 bits on channel nibble 9: 201 × 64 =
    // 12864 = 100 × 128 + 64, so 0x64 goes out under controller 0x07 and 0x40 under 0x27.
    executeWith(fader, 201, {0xB0, 0x09, 0x64});
    EXPECT_EQ(editor.relay,
              (std::vector<RelaySend>{{kTarget, {0x90, 0x10, 0x7F}},
                                      {kTarget, {0xB9, 0x07, 0x64, 0xB9, 0x27, 0x40}}}));
}

TEST_F(SpecialActionTest, ReversedRowsSwapTheRAndBSwitchesAndShortMessagesAreDropped) {
    // Reversal is a setting of the Tessel keyset. Keyset 0 has no relay target, so every send here
    // goes to kNoTarget.
    auto* keyset = dynamic_cast<Tessel_DriverKeyset*>(model->KeysetAt(0));
    ASSERT_NE(keyset, nullptr);
    keyset->ReverseRandBButtons(true);
    const auto raw = SpecialDict(0x105, VNL_DriverSpecialAction::kRawEthernetMode);
    VNL_DriverAction* r = assign(control(Index(ControlGroup::RKeys), 0), raw);
    VNL_DriverAction* b = assign(control(Index(ControlGroup::BKeys), 0), raw);
    // The trackball section's switches: R1 is number 9, B1 number 8.
    executeWith(r, 1, {0xB6, 0x7F, 0x09});
    // With the rows reversed, the switch numbers swap in the relayed bytes: R sends 0x08 and B
    // sends 0x09.
    executeWith(b, 1, {0xB6, 0x7F, 0x08});
    // A two-byte message is too short, and nothing is relayed for it.
    executeWith(r, 1, {0xB6, 0x7F});
    keyset->ReverseRandBButtons(false);
    executeWith(r, 1, {0xB6, 0x7F, 0x09});
    EXPECT_EQ(editor.relay, (std::vector<RelaySend>{{kNoTarget, {0xB6, 0x7F, 0x08}},
                                                    {kNoTarget, {0xB6, 0x7F, 0x09}},
                                                    {kNoTarget, {0xB6, 0x7F, 0x09}}}));
}

TEST_F(SpecialActionTest, TheJogSendsEachDirectionsFirstTickThenBundlesOf15) {
    VNL_DriverAction* jog = assign(control(Index(ControlGroup::Transport), 5),
                                   SpecialDict(0x505, VNL_DriverSpecialAction::kRawEthernetMode));
    // Trace: 3 is the first tick forward and goes out as 3. Then 5, 6 and 4 collect to 15 and go
    // out as one 0x0F. Next, -1 starts the other direction and goes out at once as 0x7F. The first
    // 0 goes out as 0x00, and the second 0 adds nothing.
    for (std::int32_t ticks : {3, 5, 6, 4, -1, 0, 0}) {
        executeWith(jog, ticks, {0xB0, 0x3C, static_cast<std::uint8_t>(ticks & 0x7F)});
    }
    // An event with no message bytes relays nothing.
    executeWith(jog, 2, {});
    EXPECT_EQ(editor.relay, (std::vector<RelaySend>{{kNoTarget, {0xB0, 0x3C, 0x03}},
                                                    {kNoTarget, {0xB0, 0x3C, 0x0F}},
                                                    {kNoTarget, {0xB0, 0x3C, 0x7F}},
                                                    {kNoTarget, {0xB0, 0x3C, 0x00}}}));
}

TEST_F(SpecialActionTest, ATrackballSendsItsScaledMovementAsAControllerPerAxis) {
    model->KeysetAt(0)->SetTrackballSensitivity(50.0f, 0);
    VNL_DriverAction* ball = assign(control(Index(ControlGroup::Trackballs), 1),
                                    SpecialDict(0x305, VNL_DriverSpecialAction::kRawEthernetMode));
    // Only this send reaches the relay: at 50 the movement is unscaled, and -3 becomes 0x7D in
    // seven bits under 0xB6 0x14 in place of the incoming 0xB0 0x01.
    executeWith(ball, -3, {0xB0, 0x01, 0x7D}, ControlAxis::Second);
    executeWith(ball, 5, {0xB0, 0x00, 0x05}, ControlAxis{2});  // no such axis
    executeWith(ball, 0, {0xB0, 0x00, 0x00}, ControlAxis::Second);
    EXPECT_EQ(editor.relay, (std::vector<RelaySend>{{kNoTarget, {0xB6, 0x14, 0x7D}}}));
}

TEST(SpecialActionScaling, TheSensitivityScalesTrackballMovementAroundFifty) {
    using A = VNL_Driver4WaySpecialAction;
    // At 80 the movement doubles (10 → 20) and at 30 it halves (10 → 5). Results are clipped to
    // -64..63, so 60 and -60 at 100 come out as 63 and -64.
    EXPECT_EQ(A::ScaledMovement(-3, 50.0f), -3);
    EXPECT_EQ(A::ScaledMovement(10, 80.0f), 20);
    EXPECT_EQ(A::ScaledMovement(10, 30.0f), 5);
    EXPECT_EQ(A::ScaledMovement(10, 0.0f), 2);  // never below a quarter
    EXPECT_EQ(A::ScaledMovement(60, 100.0f), 63);
    EXPECT_EQ(A::ScaledMovement(-60, 100.0f), -64);
}

}  // namespace
}  // namespace vnl::action_tests
