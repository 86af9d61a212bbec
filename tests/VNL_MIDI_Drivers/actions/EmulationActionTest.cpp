// Emulation actions: what the unit's controls send to the host as the
// emulated surface's controls, and how the host's answers light the unit.

#include <gtest/gtest.h>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEncoderEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverFaderEmulationAction.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;

constexpr std::uint32_t kMKeys = Index(ControlGroup::MKeys);
constexpr std::uint32_t kLeftEncoders = Index(ControlGroup::LeftEncoders);
constexpr std::uint32_t kRings = Index(ControlGroup::TrackballRings);
constexpr std::uint32_t kFaders = Index(ControlGroup::Faders);
constexpr std::uint32_t kTransport = Index(ControlGroup::Transport);
constexpr std::uint32_t kJog = 5;

// The emulated group and the index within it pick the message the action sends, and that message
// also depends on the keyset's mode.
plist::Dict Emulation(std::int64_t type, std::int32_t group, std::int32_t index) {
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, type);
    action.set(keys::VNL_Key_EmulatedGroupIndex, group);
    action.set(keys::VNL_Key_EmulatedControlIndex, index);
    return action;
}

class EmulationActionTest : public ::testing::Test, public ActionBench {
  protected:
    VNL_DriverKeyset& keyset() { return *model->KeysetAt(0); }
    // The mode belongs to the keyset, so changing it changes what every emulation action on the
    // keyset sends and answers.
    void inMode(std::uint32_t mode) { keyset().SetEmulationMode(mode); }
    VNL_DriverAction* emulate(std::uint32_t group, std::uint32_t index, std::int64_t type,
                              std::int32_t emulatedGroup, std::int32_t emulatedIndex) {
        return assign(control(group, index), Emulation(type, emulatedGroup, emulatedIndex));
    }
    // What the host hears for each value, one send per entry.
    std::vector<Bytes> sends(VNL_DriverAction* action, std::initializer_list<std::int32_t> values) {
        io.toHost.clear();
        for (std::int32_t value : values) {
            // Each value runs on the first axis. The returned list holds every message sent to the
            // host during these calls, in order.
            action->Execute(ControlAxis::First, value, nullptr);
        }
        return io.toHost;
    }
    // What the unit receives for a host message through the keyset's unmapper.
    Bytes unitGets(const Bytes& host) {
        std::uint8_t out[256];
        // The unmapper returns how many bytes it wrote for the unit. Zero means no action took the
        // message.
        const std::uint32_t n = keyset().Unmapper().UnmapMessage(host, out);
        return Bytes(out, out + n);
    }
    Bytes lamp(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        // Asks the constants for the message the unit takes for this control and value, which
        // gives the expected lamp message. length goes in as the buffer size and comes back as the
        // message size.
        constants.ControlAndGroupToOutgoingMIDIMessage(group, index, value, buffer, length, true);
        return Bytes(buffer, buffer + length);
    }
};

TEST_F(EmulationActionTest, ButtonsSendTheEmulatedButtonOfTheMode) {
    inMode(1);
    // Emulated group 0 starts at note 91: index 3 is 0x5E.
    VNL_DriverAction* note = emulate(kMKeys, 0, 0x106, 0, 3);
    // A press sends velocity 0x7F and a release 0x00, both on the same note.
    EXPECT_EQ(sends(note, {1, 0}),
              (std::vector<Bytes>{{0x09, 0x90, 0x5E, 0x7F}, {0x09, 0x90, 0x5E, 0x00}}));
    inMode(0);
    EXPECT_TRUE(sends(note, {1, 0}).empty());

    inMode(3);
    VNL_DriverAction* port = emulate(kMKeys, 1, 0x106, 21, 0);
    // Each edge sends two controller messages: zone 0x0D, then the port with 0x40 set on press
    // (0x45) and clear on release (0x05).
    EXPECT_EQ(sends(port, {1, 0}),
              (std::vector<Bytes>{{0x0B, 0xB0, 0x0F, 0x0D, 0x0B, 0xB0, 0x2F, 0x45},
                                  {0x0B, 0xB0, 0x0F, 0x0D, 0x0B, 0xB0, 0x2F, 0x05}}));
}

TEST_F(EmulationActionTest, TheHostsAnswerLightsTheButton) {
    inMode(2);
    emulate(kMKeys, 2, 0x106, 0, 3);
    // The host's note lights the button and also sets the control's value. A note on another
    // number is ignored.
    EXPECT_EQ(unitGets({0x90, 0x5E, 0x7F}), lamp(kMKeys, 2, 0x7F));
    EXPECT_EQ(control(kMKeys, 2).Value(), 0x7F);
    EXPECT_EQ(unitGets({0x90, 0x5E, 0x00}), lamp(kMKeys, 2, 0));
    EXPECT_TRUE(unitGets({0x90, 0x5F, 0x7F}).empty());

    // HUI: the host selects the zone, then switches the port.
    inMode(3);
    emulate(kMKeys, 3, 0x106, 21, 1);
    // A zone select alone changes no light.
    EXPECT_TRUE(unitGets({0xB0, 0x0C, 0x0D}).empty());
    EXPECT_EQ(unitGets({0xB0, 0x2C, 0x46}), lamp(kMKeys, 3, 127));
    EXPECT_EQ(unitGets({0xB0, 0x2C, 0x06}), lamp(kMKeys, 3, 0));
    EXPECT_TRUE(unitGets({0xB0, 0x2C, 0x45}).empty()) << "another port";
    unitGets({0xB0, 0x0C, 0x0E});
    // After the host selects zone 0x0E, the same port message belongs to another button.
    EXPECT_TRUE(unitGets({0xB0, 0x2C, 0x46}).empty()) << "another zone";
}

// A press and release of an emulated button leave its light as the host last
// set it: Mackie-style hosts answer the press (a mute lights) and say nothing
// at the release. Until the host has spoken, the button shows its own state.
TEST_F(EmulationActionTest, TheHostsLastWordIsTheLightOfAnEmulatedButton) {
    struct Case {
        const char* what;
        std::uint32_t mode;
        std::int32_t emulatedGroup;  // MUTE 1 (note 10) in modes A and B, port 5 in HUI
        std::vector<Bytes> answer;   // the host's to the press
        std::int32_t lightAfter;
    };
    const std::vector<Case> cases = {
        {"mode A, the host lights it", 1, 17, {{0x90, 0x10, 0x7F}}, 0x7F},
        {"mode B, the host clears it", 2, 17, {{0x90, 0x10, 0x00}}, 0},
        {"mode A, cleared by a note-off", 1, 17, {{0x80, 0x10, 0x40}}, 0},
        {"mode A, the host says nothing", 1, 17, {}, 0},
        {"HUI, the host lights the port", 3, 21, {{0xB0, 0x0C, 0x0D}, {0xB0, 0x2C, 0x45}}, 127},
    };
    VNL_DriverControl& button = control(kMKeys, 0);
    // Presses, feeds the host's answers, then releases. It returns the last unit message after the
    // press and after the release, so the press must produce a message for back() to read.
    const auto tap = [&](const std::vector<Bytes>& answer) {
        io.toUnit.clear();
        button.Execute(1, ControlAxis::First, nullptr);
        const Bytes pressed = io.toUnit.back();
        for (const Bytes& message : answer) {
            unitGets(message);
        }
        button.Execute(0, ControlAxis::First, nullptr);
        return std::pair{pressed, io.toUnit.back()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inMode(c.mode);
        emulate(kMKeys, 0, 0x106, c.emulatedGroup, 0);
        const auto [pressed, released] = tap(c.answer);
        EXPECT_EQ(pressed, lamp(kMKeys, 0, 1)) << "before the host spoke";
        EXPECT_EQ(released, lamp(kMKeys, 0, c.lightAfter));
    }

    // Once lit by the host, a tap it does not answer leaves the light on
    // throughout; without emulation the button shows itself again.
    inMode(1);
    emulate(kMKeys, 0, 0x106, 17, 0);
    tap({{0x90, 0x10, 0x7F}});
    // Once the host has lit the button, an unanswered tap keeps 0x7F on both edges.
    EXPECT_EQ(tap({}), std::pair(lamp(kMKeys, 0, 0x7F), lamp(kMKeys, 0, 0x7F)));
    inMode(0);
    // In mode 0 the host's word no longer counts: the button shows 1 pressed and 0 released.
    EXPECT_EQ(tap({}), std::pair(lamp(kMKeys, 0, 1), lamp(kMKeys, 0, 0)));
}

TEST_F(EmulationActionTest, AModeChangeReattachesTheButtons) {
    inMode(1);
    VNL_DriverAction* action = emulate(kMKeys, 4, 0x106, 21, 0);
    // In mode 1 the action registers one note-on responder.
    EXPECT_EQ(keyset().Unmapper().ResponderCount(0x90), 1u);
    inMode(3);
    // Note-ons are now the keyset's HUI ping responder's alone.
    EXPECT_EQ(keyset().Unmapper().ResponderCount(0x90), 1u);
    EXPECT_EQ(keyset().Unmapper().ResponderCount(0xB0), 1u);
    // After the mode change the same action sends HUI messages without being assigned again.
    EXPECT_EQ(sends(action, {1}),
              (std::vector<Bytes>{{0x0B, 0xB0, 0x0F, 0x0D, 0x0B, 0xB0, 0x2F, 0x45}}));
    unitGets({0xB0, 0x0C, 0x0D});
    EXPECT_EQ(unitGets({0xB0, 0x2C, 0x45}), lamp(kMKeys, 4, 127));
}

TEST_F(EmulationActionTest, TheSMPTEBeatsButtonTogglesTheKeysetsTimecodeMode) {
    for (std::uint32_t mode : {1u, 2u, 3u}) {
        inMode(mode);
        // Emulated group 7 starts at note 0x35.
        VNL_DriverAction* action = emulate(kMKeys, 0, 0x106, 7, 0);
        const bool before = keyset().SMPTEBeatMode();
        action->Execute(ControlAxis::First, 1, nullptr);
        action->Execute(ControlAxis::First, 0, nullptr);
        // Modes 1 and 2 toggle the keyset's SMPTE/beats mode once per press and release, while
        // mode 3 leaves it as it was.
        EXPECT_EQ(keyset().SMPTEBeatMode(), mode == 3 ? before : !before) << "mode " << mode;
    }
}

TEST_F(EmulationActionTest, EncodersSendVPotTurnsWithOneCodingForEverySize) {
    inMode(1);
    VNL_DriverAction* action = emulate(kLeftEncoders, 0, 0x206, 0, 3);
    // Bit 0x40 marks a negative turn (1 gives 0x02, −1 gives 0x42), and the low six bits carry the
    // size.
    const std::vector<std::pair<std::int32_t, std::uint8_t>> turns{
        {1, 0x02},
        {2, 0x08},
        {4, 0x20},
        {-1, 0x42},
        {-3, 0x46},
        // Too large for six bits: the largest turn, its direction kept.
        {8, 0x3F},
        {-40, 0x7F}};
    for (const auto& [turn, data] : turns) {
        EXPECT_EQ(sends(action, {turn}), (std::vector<Bytes>{{0x0B, 0xB0, 0x13, data}}))
            << "turn " << turn;
    }
    // A zero turn sends nothing.
    EXPECT_TRUE(sends(action, {0}).empty());
}

TEST_F(EmulationActionTest, EncodersAsFaderChannelsAccumulateAndFollowTheHost) {
    inMode(1);
    auto* action = dynamic_cast<VNL_DriverEncoderEmulationAction*>(emulate(kRings, 0, 0x206, 1, 1));
    ASSERT_NE(action, nullptr);
    // The accumulated value cannot go below zero, so a downward turn at the bottom sends nothing.
    EXPECT_TRUE(sends(action, {-1}).empty()) << "at the bottom already";
    // Each step adds 16 to the 14-bit value, which is sent low seven bits first: 16 goes out as
    // 0x10, 0x00.
    EXPECT_EQ(sends(action, {1}), (std::vector<Bytes>{{0x0E, 0xE1, 0x10, 0x00}}));
    // The host's 0x00, 0x40 is 0x40 << 7 = 8192. It sets the accumulated value even though the
    // unit hears nothing.
    EXPECT_TRUE(unitGets({0xE1, 0x00, 0x40}).empty()) << "a relative control takes no position";
    EXPECT_EQ(action->AccumulatedValue(), 8192);
    // The next step gives 8192 + 16 = 8208, sent as 0x10, 0x40.
    EXPECT_EQ(sends(action, {1}), (std::vector<Bytes>{{0x0E, 0xE1, 0x10, 0x40}}));

    auto* wide = dynamic_cast<VNL_DriverEncoderEmulationAction*>(emulate(kRings, 1, 0x206, 1, 12));
    EXPECT_EQ(wide->StatusByte(), 0xE8);
}

TEST_F(EmulationActionTest, ANegativeOrMissingEmulatedControlIsRefused) {
    inMode(1);
    // Captures log output so that the refusal message can be checked.
    log::Capture log;
    VNL_DriverAction* encoder = emulate(kRings, 0, 0x206, 1, -1);
    EXPECT_TRUE(sends(encoder, {1, -1}).empty());
    // A refused encoder registers no responder.
    EXPECT_EQ(keyset().Unmapper().ResponderCount(0xFF), 0u);
    VNL_DriverAction* fader = emulate(kFaders, 0, 0x606, 1, -2);
    EXPECT_TRUE(sends(fader, {64}).empty());
    // A button archive with neither emulated group nor control is refused as well: nothing is sent
    // and no note-on responder is registered.
    plist::Dict missing;
    missing.set(keys::VNL_Key_ActionType, std::int64_t{0x106});
    VNL_DriverAction* button = assign(control(kMKeys, 0), missing);
    EXPECT_TRUE(sends(button, {1}).empty());
    EXPECT_EQ(keyset().Unmapper().ResponderCount(0x90), 0u);
    EXPECT_TRUE(log.contains("refused emulated group 1, control -1"));
    // Past its group the index wraps beyond the note numbers (91 + 100): no note goes out.
    VNL_DriverAction* beyond = emulate(kMKeys, 1, 0x106, 0, 100);
    EXPECT_TRUE(sends(beyond, {1, 0}).empty());
}

TEST_F(EmulationActionTest, EncodersScrollTheEmulatedDisplayWithinItsRange) {
    inMode(1);
    VNL_DriverAction* action = emulate(kLeftEncoders, 1, 0x206, 2, 0);
    // Turns of emulated group 2 send nothing to the host and move the keyset's scroll amount
    // instead. 5 then 40 would reach 45, which is held at 32.
    EXPECT_TRUE(sends(action, {5, 40}).empty());
    EXPECT_EQ(keyset().GetEmulatedDisplayScrollAmount(), 32u);
    sends(action, {-7});
    // 32 − 7 = 25, and 25 − 30 stops at 0.
    EXPECT_EQ(keyset().GetEmulatedDisplayScrollAmount(), 25u);
    sends(action, {-30});
    EXPECT_EQ(keyset().GetEmulatedDisplayScrollAmount(), 0u);
}

TEST_F(EmulationActionTest, TheJogSendsEveryFourthTickOrItsHUISpeed) {
    inMode(1);
    VNL_DriverAction* action = emulate(kTransport, kJog, 0x506, 0, 0);
    // Five forward ticks give two sends.
    EXPECT_EQ(sends(action, {1, 1, 1, 1, 1}),
              (std::vector<Bytes>{{0x0B, 0xB0, 0x3C, 0x01}, {0x0B, 0xB0, 0x3C, 0x01}}));
    // A zero sends nothing, and a single backward tick sends at once, with 0x40 marking the
    // direction.
    EXPECT_EQ(sends(action, {0, -1}), (std::vector<Bytes>{{0x0B, 0xB0, 0x3C, 0x41}}));

    inMode(3);
    // In mode 3 the jog sends a HUI speed controller instead. With VNL_Key_JogSpeed 3, a turn of 4
    // sends 0x4D.
    EXPECT_EQ(sends(action, {-5}), (std::vector<Bytes>{{0x0B, 0xB0, 0x0D, 0x0A}}));
    plist::Dict fast = Emulation(0x506, 0, 0);
    fast.set(keys::VNL_Key_JogSpeed, std::int32_t{3});
    VNL_DriverAction* quick = assign(control(kTransport, kJog), fast);
    EXPECT_EQ(sends(quick, {4}), (std::vector<Bytes>{{0x0B, 0xB0, 0x0D, 0x4D}}));
    EXPECT_EQ(quick->ActionType(), 0x206u);
}

TEST_F(EmulationActionTest, AttachedFadersSendFourteenBitsAndFollowTheHost) {
    inMode(1);
    VNL_DriverAction* action = emulate(kFaders, 2, 0x606, 1, 2);
    // Values 0 to 127 scale to 14 bits, sent low seven bits first. 64 gives 64 × 16383 / 127 =
    // 8256 = 0x40 | 0x40 << 7.
    EXPECT_EQ(sends(action, {127, 64, 0}),
              (std::vector<Bytes>{
                  {0x0E, 0xE2, 0x7F, 0x7F}, {0x0E, 0xE2, 0x40, 0x40}, {0x0E, 0xE2, 0x00, 0x00}}));
    EXPECT_EQ(unitGets({0xE2, 0x7F, 0x7F}), lamp(kFaders, 2, 127));
    // The host's 0x00, 0x20 is 4096, which scales back to 4096 × 127 / 16383 ≈ 31.75 and shows as
    // 32.
    EXPECT_EQ(unitGets({0xE2, 0x00, 0x20}), lamp(kFaders, 2, 32));

    constants.SetTouchSenseStateForChannel(2, 1);
    // While the fader is touched, the host's position does not reach the unit.
    EXPECT_TRUE(unitGets({0xE2, 0x7F, 0x7F}).empty()) << "touched";
    constants.SetTouchSenseStateForChannel(2, 0);
    ASSERT_TRUE(keyset().SetSelectedLayerIndex(1));
    // With the touch released, a host position still goes unanswered while another layer is
    // selected.
    EXPECT_TRUE(unitGets({0xE2, 0x7F, 0x7F}).empty()) << "another layer";
}

TEST_F(EmulationActionTest, FinalCutProFadersFollowItsCurveBothWays) {
    model->AddKeyset(std::make_unique<Tessel_DriverKeyset>(
        model.get(), "Final Cut Pro", plist::fourCCFromString("KeyG"), "com.apple.FinalCutPro"));
    VNL_DriverControl& owner = control(kFaders, 0, 0, 1);
    auto* action =
        dynamic_cast<VNL_DriverFaderEmulationAction*>(assign(owner, Emulation(0x606, 1, 0)));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->FinalCutPro());
    // Final Cut Pro's curve maps 64 to 8383 rather than the linear 8256, which is 0x3F | 0x41 <<
    // 7.
    EXPECT_EQ(sends(action, {64}), (std::vector<Bytes>{{0x0E, 0xE0, 0x3F, 0x41}}));  // 8383

    using Fader = VNL_DriverFaderEmulationAction;
    const auto& map = Fader::kFCPToKDSAFaderValMapping;
    EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
    // Splits a 14-bit value into the low and high seven-bit bytes that MapFCPValueToTesselValue
    // takes.
    const auto bytesOf = [](std::uint32_t v) {
        return std::pair<std::uint8_t, std::uint8_t>(v & 0x7F, v >> 7);
    };
    // 197 reads as 0 while 198 already reads as 4. Both 16332 and 16383 read as 127.
    const std::vector<std::pair<std::uint32_t, int>> readBack{
        {197, 0},
        {198, 4},
        {8383, 64},
        {16332, 127},
        {16383, 127},
        // Halfway between two positions: the higher one (129 of 255, 65 of 127).
        {(map[128] + map[129] + 1) / 2, 65}};
    for (const auto& [v, position] : readBack) {
        const auto [low, high] = bytesOf(v);
        EXPECT_EQ(action->MapFCPValueToTesselValue(low, high), position) << "value " << v;
    }
    // One above map[128] is closer to 128 than to 129, so PickClosest returns 128.
    EXPECT_EQ(Fader::PickClosest(128, 129, map[128] + 1), 128u);
}

// A fader on the product's I/O processor, which knows the stand-alone units.
class ProductFaderTest : public ::testing::Test {
  protected:
    VNL_DriverFaderEmulationAction& fader() {
        // The processor's own model and action creator build the fader, so the processor's state,
        // such as stand-alone mode, applies to it.
        VNL_DriverControl* control = processor.Model()->ControlAt(0, 0, kFaders, 0);
        EXPECT_NE(control, nullptr);
        const plist::Dict stored = Emulation(0x606, 1, 0);
        control->SetAction(
            processor.Parts().ActionCreator()->CreateActionFromArchive(stored, control));
        return *dynamic_cast<VNL_DriverFaderEmulationAction*>(control->Action());
    }
    Bytes message(VNL_DriverFaderEmulationAction& action, std::int32_t value) {
        std::uint8_t buffer[VNL_DriverEmulationAction::kMessageRoom];
        // GetInputMessage writes into a buffer of kMessageRoom bytes and returns how many bytes it
        // wrote.
        return Bytes(buffer, buffer + action.GetInputMessage(ControlAxis::First, value, buffer));
    }

    DriverContext context;
    TesselIOProcessor processor{context, nullptr};
};

TEST_F(ProductFaderTest, AStandaloneFaderReachesFullScale) {
    processor.HandleChangeStandaloneKDWState(true);
    VNL_DriverFaderEmulationAction& action = fader();
    // Stand-alone input runs from 0 to 255, so 255 gives full scale 0x7F, 0x7F. 128 gives 128 ×
    // 16383 / 255 ≈ 8223.8, sent as 8224 = 0x20 | 0x40 << 7.
    EXPECT_EQ(message(action, 255), (Bytes{0x0E, 0xE0, 0x7F, 0x7F}));
    EXPECT_EQ(message(action, 0), (Bytes{0x0E, 0xE0, 0x00, 0x00}));
    EXPECT_EQ(message(action, 128), (Bytes{0x0E, 0xE0, 0x20, 0x40}));
}

}  // namespace
}  // namespace vnl::action_tests
