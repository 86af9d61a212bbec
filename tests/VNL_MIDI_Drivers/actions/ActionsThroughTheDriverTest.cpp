// Actions inside the running driver: the unit simulator presses a control,
// the product I/O processor decodes it and the control's action runs; what
// the action sends arrives at the simulator (the unit's lamps) and at a MIDI
// client of the driver's public source, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayMIDIorEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using common::ControlGroup;
using common::Index;
namespace keys = common;

// Runs the product driver between the unit simulator (sim) and a host MIDI client of the driver's
// public source and destination. The model is read and edited only inside onLoop, while sim and
// the host client send from the test thread.
class ActionsThroughTheDriverTest : public DriverBench {
  protected:
    void startDriver() {
        startProductDriver();
    }

    // Gives a control of the selected keyset's layer an action, as an edit
    // from the configuration application would.
    void give(std::uint32_t group, std::uint32_t index, std::uint32_t layer,
              const plist::Dict& action) {
        // The control is the one in keyset 0 at the given layer, group and index. Its action is
        // built from the archive by the processor's action creator on the driver's loop.
        onLoop([&] {
            VNL_IOProcessor* io = driver->IOProcessor();
            VNL_DriverControl* control = io->Model()->ControlAt(0, layer, group, index);
            ASSERT_NE(control, nullptr);
            control->SetAction(
                io->Parts().ActionCreator()->CreateActionFromArchive(action, control));
        });
    }

    // The unit's message for a control in a state: what it sends (press) and
    // what it takes (lamp).
    Bytes pressOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        // The constants write the press behind a leading flag byte. length goes in as the buffer
        // size and comes back as the bytes written, 4 for one three-byte message, and the returned
        // bytes drop the flag.
        std::uint8_t flagged[64];
        std::uint32_t length = sizeof flagged;
        EXPECT_TRUE(
            constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length));
        // One message of three bytes behind its flag.
        EXPECT_EQ(length, 4u);
        return Bytes(flagged + 1, flagged + length);
    }
    Bytes lampOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        // Unlike pressOf, the conversion's result is not checked, and whatever length comes back
        // is taken as the lamp message.
        constants.ControlAndGroupToOutgoingMIDIMessage(group, index, value, buffer, length, true);
        return Bytes(buffer, buffer + length);
    }

    // Every packet the public source delivered, in order.
    std::vector<Bytes> heardSoFar() {
        // A delivery can hold several packets, and they are flattened in arrival order.
        std::vector<Bytes> heard;
        for (const auto& delivery : deliveriesSoFar()) {
            heard.insert(heard.end(), delivery.begin(), delivery.end());
        }
        return heard;
    }

    // Every byte the public source delivered, in order (system-exclusive
    // messages arrive in pieces).
    Bytes streamSoFar() {
        // Joining the packets lets a search find a message that was split across them.
        Bytes stream;
        for (const Bytes& packet : heardSoFar()) {
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        return stream;
    }
    // Polls until the sequence appears or the wait runs out. It searches everything the source has
    // delivered in the test so far, so bytes heard earlier also satisfy it.
    bool hearsWithin(const Bytes& expected, std::chrono::milliseconds wait = test::kEventBound) {
        return eventually(
            [&] {
                const Bytes stream = streamSoFar();
                return std::search(stream.begin(), stream.end(), expected.begin(),
                                   expected.end()) != stream.end();
            },
            wait);
    }
    // A host application's message to the driver's public destination.
    void hostSends(const Bytes& message) {
        // Sends one packet, timestamped 0, to the first destination of the "Tessel" entity on the
        // "Tessel Ethernet" device.
        auto device = client->findDevice("Tessel Ethernet");
        ASSERT_TRUE(device.ok());
        const auto* entity = device->findEntity("Tessel");
        ASSERT_NE(entity, nullptr);
        midi::PacketList packets;
        packets.add(0, message);
        ASSERT_EQ(client->send(entity->destinations.at(0).ref, packets), midi::Status::Ok);
    }
    // Gives a display of the selected keyset's first layer an action.
    void giveDisplay(std::uint32_t group, std::uint32_t index, const plist::Dict& action) {
        onLoop([&] {
            VNL_IOProcessor* io = driver->IOProcessor();
            // Displays are looked up on layer 0 of keyset 0, by display group and index.
            VNL_DriverControl* display = io->Model()->KeysetAt(0)->DisplayAt(0, group, index);
            ASSERT_NE(display, nullptr);
            display->SetAction(
                io->Parts().ActionCreator()->CreateActionFromArchive(action, display));
        });
    }
    void emulationMode(std::uint32_t mode) {
        // The mode is set on keyset 0 inside the loop; the tests below use modes 1, 2 and 3.
        onLoop([&] { driver->IOProcessor()->Model()->KeysetAt(0)->SetEmulationMode(mode); });
    }

    // Used only to build the bytes a press sends and a lamp takes, so the expectations follow the
    // product's own tables.
    Tessel_Driver_Constants constants;
};

TEST_F(ActionsThroughTheDriverTest, ALayerSelectorOnTheUnitSwitchesLayersAndLightsItsButton) {
    startDriver();
    const std::uint32_t m = Index(ControlGroup::MKeys);
    // Every layer gets selectors on M-keys 0 and 1, so they still exist after a switch. Key i gets
    // mode kLayer1SelectorMode + 2 + i, so key 1 is the "Layer 4 Selector".
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            plist::Dict selector;
            selector.set(keys::VNL_Key_ActionType, std::int64_t{0x105});
            selector.set(keys::VNL_Key_SpecialMode,
                         std::int64_t{VNL_DriverSpecialAction::kLayer1SelectorMode + 2 + i});
            give(m, i, layer, selector);
        }
    }
    // Clearing first stops lamps sent during setup from satisfying the waits.
    sim.clearReceived();
    ASSERT_TRUE(sim.send(pressOf(m, 1, 1)));  // "Layer 4 Selector"
    // The pressed selector is lit with value 1 and the other goes to 0, and then keyset 0 reports
    // layer index 3.
    ASSERT_TRUE(sim.waitForSequence(lampOf(m, 1, 1), ::vnl::test::kEventBound));
    ASSERT_TRUE(sim.waitForSequence(lampOf(m, 0, 0), ::vnl::test::kEventBound));
    EXPECT_EQ(onLoop([this] {
                  return driver->IOProcessor()->Model()->KeysetAt(0)->SelectedLayerIndex();
              }),
              3u);
}

TEST_F(ActionsThroughTheDriverTest, AMIDIActionReachesTheDriversPublicSource) {
    startDriver();
    listenToPublicSource();
    const std::uint32_t m = Index(ControlGroup::MKeys);
    plist::Dict midi;
    midi.set(keys::VNL_Key_ActionType, std::int64_t{0x104});
    // A custom-mode MIDI action on M-key 4 of layer 0; the archived third byte is not what the
    // host hears.
    midi.set(keys::VNL_Key_MIDIMode, std::int64_t{VNL_DriverMIDIAction::kCustomMode});
    midi.set(keys::VNL_Key_MIDIMessage, plist::Data{{0x90, 0x3C, 0xF1}});
    give(m, 4, 0, midi);
    ASSERT_TRUE(sim.send(pressOf(m, 4, 1)));
    ASSERT_TRUE(sim.send(pressOf(m, 4, 0)));
    ASSERT_TRUE(eventually([&] { return heardSoFar().size() >= 2; }));
    // The press is heard with 0x7F and the release with 0x00 in the third byte, each in its own
    // packet.
    EXPECT_EQ(heardSoFar(), (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0x90, 0x3C, 0x00}}));
}

}  // namespace
}  // namespace vnl::driver_tests

namespace vnl::driver_tests {
namespace {

// Wraps a command and its data in a fixed six-byte head and a closing 0xF7. For example,
// Sysex(0x00, {0x00}) is F0 00 00 66 14 00 00 F7, eight bytes.
Bytes Sysex(std::uint8_t command, const Bytes& data) {
    Bytes message{0xF0, 0x00, 0x00, 0x66, 0x14, command};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// The host's side of the handshake, as the published description gives it.
Bytes ResponseTo(const Bytes& challenge) {
    // Needs at least four challenge bytes. Each result is masked with 0x7F so it stays a MIDI data
    // byte below 0x80.
    const int l1 = challenge[0], l2 = challenge[1], l3 = challenge[2], l4 = challenge[3];
    return {static_cast<std::uint8_t>(0x7F & (l1 + (l2 ^ 0xA) - l4)),
            static_cast<std::uint8_t>(0x7F & ((l3 >> 4) ^ (l1 + l4))),
            static_cast<std::uint8_t>(0x7F & ((l4 - (l3 << 2)) ^ (l1 | l2))),
            static_cast<std::uint8_t>(0x7F & (l2 - l3 + (0xF0 ^ (l4 << 4))))};
}

TEST_F(ActionsThroughTheDriverTest, AHostBringsAModeASurfaceOnLine) {
    startDriver();
    listenToPublicSource();
    // Emulation mode 1 is set on keyset 0 before the host's opening message, which is answered
    // with command 0x00.
    emulationMode(1);
    hostSends({0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7});
    const Bytes serial{'T', 'S', 'L', 'M', 'C', '0', '1'};
    ASSERT_TRUE(hearsWithin(Sysex(0x00, {0x00})));
    // The host connection query: serial number and challenge.
    Bytes query;
    ASSERT_TRUE(eventually([&] {
        const Bytes stream = streamSoFar();
        const Bytes head{0xF0, 0x00, 0x00, 0x66, 0x14, 0x01};
        const auto at = std::search(stream.begin(), stream.end(), head.begin(), head.end());
        // The query is 18 bytes: six of head, seven of serial, four of challenge and the F7. The
        // search waits until all of them have arrived.
        if (stream.end() - at < 18) {
            return false;
        }
        query.assign(at, at + 18);
        return true;
    }));
    // The serial sits at offsets 6 to 12 and the challenge at 13 to 16.
    EXPECT_EQ(Bytes(query.begin() + 6, query.begin() + 13), serial);
    const Bytes challenge(query.begin() + 13, query.begin() + 17);
    // The host's reply is the serial followed by the four response bytes; the confirmation
    // expected next echoes the serial.
    Bytes reply = serial;
    const Bytes response = ResponseTo(challenge);
    reply.insert(reply.end(), response.begin(), response.end());
    hostSends(Sysex(0x02, reply));
    EXPECT_TRUE(hearsWithin(Sysex(0x03, serial))) << "the surface never confirmed";
    hostSends({0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7});
    EXPECT_TRUE(hearsWithin(Sysex(0x14, {'V', '1', '.', '0', '2'})));
    // Nothing of the handshake went on to the unit.
    EXPECT_FALSE(sim.waitForSequence({0xF0, 0x00, 0x00, 0x66}, 200ms));
}

TEST_F(ActionsThroughTheDriverTest, EmulatedButtonsTalkToTheHostAndTheHostLightsThem) {
    startDriver();
    listenToPublicSource();
    emulationMode(1);
    // M-key 2 emulates control 3 of emulated group 0, so its press and release reach the host as
    // the same note with 0x7F and then 0x00.
    const std::uint32_t m = Index(ControlGroup::MKeys);
    plist::Dict emulation;
    emulation.set(keys::VNL_Key_ActionType, std::int64_t{0x106});
    emulation.set(keys::VNL_Key_EmulatedGroupIndex, std::int32_t{0});
    emulation.set(keys::VNL_Key_EmulatedControlIndex, std::int32_t{3});
    give(m, 2, 0, emulation);
    ASSERT_TRUE(sim.send(pressOf(m, 2, 1)));
    ASSERT_TRUE(sim.send(pressOf(m, 2, 0)));
    EXPECT_TRUE(hearsWithin({0x90, 0x5E, 0x7F, 0x90, 0x5E, 0x00}));

    sim.clearReceived();
    // In the other direction, the host's note for that control lights M-key 2 with 0x7F, and the
    // same note with 0x00 sets the lamp to 0.
    hostSends({0x90, 0x5E, 0x7F});
    EXPECT_TRUE(sim.waitForSequence(lampOf(m, 2, 0x7F), ::vnl::test::kEventBound))
        << "the host's note never lit M3";
    hostSends({0x90, 0x5E, 0x00});
    EXPECT_TRUE(sim.waitForSequence(lampOf(m, 2, 0), ::vnl::test::kEventBound));
}

TEST_F(ActionsThroughTheDriverTest, ManyHandshakesInOneSendAreAllAnswered) {
    startDriver();
    listenToPublicSource();
    emulationMode(3);
    Bytes pings;
    // 200 three-byte pings, 600 bytes, go out in a single send in mode 3, and each must draw its
    // own 0x90 0x00 0x7F.
    constexpr int kPings = 200;
    for (int i = 0; i < kPings; ++i) {
        pings.insert(pings.end(), {0x90, 0x00, 0x00});
    }
    hostSends(pings);
    EXPECT_TRUE(eventually([&] {
        const Bytes stream = streamSoFar();
        const Bytes reply{0x90, 0x00, 0x7F};
        int n = 0;
        // Counts matches that do not overlap by restarting the search just past each one.
        for (auto at = stream.begin();
             (at = std::search(at, stream.end(), reply.begin(), reply.end())) != stream.end();
             at += reply.size()) {
            ++n;
        }
        // The activation's announcement comes too, when the keyset is active.
        return n >= kPings;
    }));
}

}  // namespace
}  // namespace vnl::driver_tests

namespace vnl::driver_tests {
namespace {

// The host writes the emulated surface's LCD and timecode; the unit's first
// LCD line and its timecode digits follow in modes A and B, never in HUI.
TEST_F(ActionsThroughTheDriverTest, HostDisplayMessagesReachTheUnitInModesAAndBOnly) {
    startDriver();
    listenToPublicSource();
    plist::Dict lcd;
    // An LCD action on main LCD 0 with count 8 and width 40, plus a timecode action on timecode
    // display 0.
    lcd.set(keys::VNL_Key_ActionType, std::int64_t{0x100003});
    lcd.set(keys::VNL_Key_DisplaySource, std::int32_t{0});
    lcd.set(keys::VNL_Key_ControlIndex, std::int32_t{0});
    lcd.set(keys::VNL_Key_Count, std::int32_t{8});
    lcd.set(keys::VNL_Key_Width, std::int32_t{40});
    giveDisplay(Index(common::DisplayGroup::MainLCD), 0, lcd);
    plist::Dict timecode;
    timecode.set(keys::VNL_Key_ActionType, std::int64_t{0x100203});
    giveDisplay(Index(common::DisplayGroup::Timecode), 0, timecode);

    struct Case {
        std::uint32_t mode;
        std::uint8_t device;
        bool shown;
    };
    // The LED patterns of the digits 1, 2 and 3.
    const std::array<std::uint8_t, 4> pattern{0x7D, 0x28, 0x37, 0x2F};
    // Each case sets the mode, then sends an LCD write and a timecode change that carry the mode's
    // digit. It then expects both on the unit, or rules both out; mode 3 is tried with both device
    // bytes.
    for (const Case& c : {Case{1, 0x14, true}, Case{2, 0x10, true}, Case{3, 0x14, false},
                          Case{3, 0x10, false}}) {
        emulationMode(c.mode);
        sim.clearReceived();
        const auto digit = static_cast<std::uint8_t>('0' + c.mode);
        hostSends({0xF0, 0x00, 0x00, 0x66, c.device, 0x12, 0x07, 'M', 'o', 'd', 'e', ' ', digit,
                   0xF7});
        hostSends({0xB0, 0x41, digit});
        Bytes line{0xF0, 0x7D, 0x25, 0x43, 0x00, 40};
        // The expected line is 8 spaces, then "Mode " and the digit, 14 characters in all, padded
        // with 26 spaces to the width of 40.
        const std::string text = std::string(8, ' ') + "Mode " + static_cast<char>(digit);
        line.insert(line.end(), text.begin(), text.end());
        line.insert(line.end(), 40 - text.size(), ' ');
        line.push_back(0xF7);
        // The digit message carries pattern[c.mode], so mode 1 expects 0x28.
        const Bytes digitMessage{0xBF, 0x67, 0x00, 0xBF, 0x68, pattern[c.mode]};
        // Proving that nothing arrives always takes the full wait, so the cases that must not show
        // use a shorter 300 ms.
        const auto wait = c.shown ? 2000ms : 300ms;
        EXPECT_EQ(sim.waitForSequence(line, wait), c.shown) << "mode " << c.mode;
        EXPECT_EQ(sim.waitForSequence(digitMessage, wait), c.shown) << "mode " << c.mode;
    }
}

}  // namespace
}  // namespace vnl::driver_tests

namespace vnl::driver_tests {
namespace {

// A stand-alone KDW unit: one LCD button shows the emulated LCD's strip above
// it, another takes the host's own LCD-button commands.
TEST_F(ActionsThroughTheDriverTest, HostLCDButtonContentReachesAStandaloneKDW) {
    startDriver();
    listenToPublicSource();
    onLoop([&] {
        auto* product = dynamic_cast<TesselIOProcessor*>(driver->IOProcessor());
        ASSERT_NE(product, nullptr);
        // Stand-alone KDW state is switched on through the product processor, which the
        // dynamic_cast requires the driver's processor to be.
        product->HandleChangeStandaloneKDWState(true);
    });
    emulationMode(1);
    const std::uint32_t buttons = Index(common::DisplayGroup::KDWLCDButtons);
    // KDW LCD button 2 gets mode 2 and button 3 gets mode 1, both with the same action type.
    for (const auto& [index, mode] : {std::pair{2u, 2}, std::pair{3u, 1}}) {
        plist::Dict action;
        action.set(keys::VNL_Key_ActionType, std::int64_t{0x10070A});
        action.set(keys::VNL_Key_Mode, std::int32_t{mode});
        giveDisplay(buttons, index, action);
    }
    sim.clearReceived();
    // The host's LCD text write is expected on the unit within 2 s as the message below, carrying
    // the same text.
    hostSends({0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 14, 'V', 'o', 'c', 'a', 'l', 's', ' ', 0xF7});
    EXPECT_TRUE(sim.waitForSequence(
        {0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x00, 'V', 'o', 'c', 'a', 'l', 's', ' ', 0xF7}, 2s));
    const Bytes threeLines{0xF0, 0x7D, 0x26, 0x04, 0x03, 0x01, 0x01, 0xF7};
    // This message is expected to reach the unit unchanged, and afterwards button 3's action
    // reports three lines.
    hostSends(threeLines);
    EXPECT_TRUE(sim.waitForSequence(threeLines, ::vnl::test::kEventBound));
    EXPECT_EQ(onLoop([&] {
                  auto* action = dynamic_cast<Tessel_HiResButtonDisplayMIDIorEmulationAction*>(
                      driver->IOProcessor()->Model()->KeysetAt(0)->DisplayAt(0, buttons, 3)->Action());
                  // A failed cast gives 0, so an action of the wrong type fails the comparison
                  // instead of being dereferenced.
                  return action ? action->GetLineCount() : 0;
              }),
              3);
}

}  // namespace
}  // namespace vnl::driver_tests

