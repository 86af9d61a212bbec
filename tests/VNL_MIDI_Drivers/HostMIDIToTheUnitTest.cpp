// MIDI that an application sends to the driver's public destination, through
// the in-process MIDI system and the driver's executor, to the unit simulator
// on loopback: an echoed note lights its button and its note-off clears it,
// an emulated button's light is the host's, lamps and display text pass byte
// for byte, running status reaches the unit as whole messages, a
// system-exclusive message spread over packets arrives glued, what the
// driver cannot keep up with is dropped, a relay's display text reaches the
// unit or is counted, and leaving HUI mode puts the unit back in host mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/SServerSpec.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIBacklog.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
// A lamp controller of the main unit's channel.
constexpr std::uint8_t kLampStatus = 0xBF;
constexpr std::uint8_t kLampA = 0x14;
constexpr std::uint8_t kLampB = 0x15;
constexpr std::uint8_t kMarkerLamp = 0x16;
// Every wait ends at the awaited bytes; the bound only matters on a slow, loaded machine.
constexpr auto kUnitAnswerBound = std::chrono::seconds(15);
// The host-mode command the driver sends when it starts and when it leaves HUI mode.
const Bytes kHostModeCommand{0xF0, MFR, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7};

Bytes MainLCDText(std::size_t characters) {
    Bytes text{0xF0, MFR, 0x25, 0x43, 0x00, static_cast<std::uint8_t>(characters)};
    for (std::size_t i = 0; i < characters; ++i) {
        text.push_back(static_cast<std::uint8_t>('A' + i % 26));
    }
    text.push_back(0xF7);
    return text;
}

class HostMIDIToTheUnitTest : public DriverBench {
  protected:
    void startDriver() {
        startProductDriver();
        sender = system.openClient("sender", executor);
        auto device = sender->findDevice("Tessel Ethernet");
        ASSERT_TRUE(device.ok());
        const auto* entity = device->findEntity("Tessel");
        ASSERT_NE(entity, nullptr);
        destination = entity->destinations.at(0).ref;
        // What the driver sends as it starts must not reach a test's expectations.
        ASSERT_TRUE(sim.waitForSequence(kHostModeCommand, kUnitAnswerBound));
        sim.clearReceived();
    }

    // One send of the application: each part is one packet.
    void send(std::initializer_list<Bytes> packets) {
        midi::PacketList list;
        for (const Bytes& packet : packets) {
            ASSERT_TRUE(list.add(0, packet));
        }
        ASSERT_EQ(sender->send(destination, list), midi::Status::Ok);
    }

    // What reached the unit of everything sent so far: a last lamp goes the
    // same way as the sends before it, so once it has arrived, so has the rest.
    Bytes receivedUpToMarker() {
        const Bytes marker{kLampStatus, kMarkerLamp, 0x7F};
        send({marker});
        EXPECT_TRUE(sim.waitForSequence(marker, kUnitAnswerBound));
        Bytes all = sim.received();
        all.resize(fixtures::UnitSimulator::find(all, marker));
        return all;
    }

    // A button of layer 0 that answers a note: a custom MIDI action.
    void giveNote(std::uint32_t index, std::uint8_t note) {
        plist::Dict action;
        action.set(common::VNL_Key_ActionType, std::int64_t{0x104});
        action.set(common::VNL_Key_MIDIMode, std::int64_t{VNL_DriverMIDIAction::kCustomMode});
        action.set(common::VNL_Key_MIDIMessage, plist::Data{{0x90, note, 0xF1}});
        onLoop([&] {
            VNL_IOProcessor* io = driver->IOProcessor();
            VNL_DriverControl* button = io->Model()->ControlAt(0, 0, kMKeys, index);
            ASSERT_NE(button, nullptr);
            button->SetAction(io->Parts().ActionCreator()->CreateActionFromArchive(action, button));
        });
    }
    // The button of layer 0 as MUTE 1 of the emulated surface of mode A
    // (Ardour's Mackie Control), whose note is 10.
    void emulateMute1(std::uint32_t index) {
        plist::Dict action;
        action.set(common::VNL_Key_ActionType, std::int64_t{0x106});
        action.set(common::VNL_Key_EmulatedGroupIndex, std::int64_t{kMuteGroup});
        action.set(common::VNL_Key_EmulatedControlIndex, std::int64_t{0});
        onLoop([&] {
            VNL_IOProcessor* io = driver->IOProcessor();
            io->Model()->KeysetAt(0)->SetEmulationMode(kModeA);
            VNL_DriverControl* button = io->Model()->ControlAt(0, 0, kMKeys, index);
            ASSERT_NE(button, nullptr);
            button->SetAction(io->Parts().ActionCreator()->CreateActionFromArchive(action, button));
        });
    }
    // The unit's key goes down or up; once the application has its note, the
    // driver has shown the key's light too.
    void press(std::uint32_t index, std::int32_t value, const Bytes& noteForTheHost) {
        std::uint8_t flagged[64];
        std::uint32_t length = sizeof flagged;
        ASSERT_TRUE(
            constants.ControlAndGroupToIncomingMIDIMessage(kMKeys, index, value, flagged, length));
        const std::size_t before = deliveriesSoFar().size();
        ASSERT_TRUE(sim.send(Bytes(flagged + 1, flagged + length)));
        ASSERT_TRUE(eventually(
            [&] {
                const auto deliveries = deliveriesSoFar();
                return std::any_of(deliveries.begin() + static_cast<std::ptrdiff_t>(before),
                                   deliveries.end(), [&](const std::vector<Bytes>& delivery) {
                                       return std::find(delivery.begin(), delivery.end(),
                                                        noteForTheHost) != delivery.end();
                                   });
            },
            kUnitAnswerBound));
    }
    // What reached the unit since the last call.
    Bytes takeReceived() {
        const Bytes received = receivedUpToMarker();
        sim.clearReceived();
        return received;
    }
    void relay(std::uint32_t relay, const Bytes& bytes) {
        onLoop([&] {
            common::SServerSpec data(relay, bytes);
            ExternalUpdates(driver->Context())
                .HandleExternalMessage(common::message::kServerData, data.Serialize());
        });
    }
    Bytes lampOf(std::uint32_t index, std::int32_t value) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        EXPECT_TRUE(constants.ControlAndGroupToOutgoingMIDIMessage(kMKeys, index, value, buffer,
                                                                   length, true));
        return Bytes(buffer, buffer + length);
    }

    static constexpr std::uint32_t kMKeys = common::Index(common::ControlGroup::MKeys);
    static constexpr std::int32_t kMuteGroup = 17;
    static constexpr std::uint32_t kModeA = 1;
    Tessel_Driver_Constants constants;
    std::unique_ptr<midi::Client> sender;
    midi::EndpointRef destination = midi::kNoObject;
};

TEST_F(HostMIDIToTheUnitTest, EchoedNotesLightTheirButtonsEvenInARunningStatusRun) {
    startDriver();
    giveNote(3, 0x3C);
    giveNote(4, 0x3E);
    send({{0x90, 0x3C, 0x7F}});
    ASSERT_TRUE(sim.waitForSequence(lampOf(3, 0x7F), kUnitAnswerBound));
    sim.clearReceived();
    send({{0x90, 0x3C, 0x00, 0x3E, 0x7F}});
    EXPECT_TRUE(sim.waitForSequence(lampOf(3, 0), kUnitAnswerBound));
    EXPECT_TRUE(sim.waitForSequence(lampOf(4, 0x7F), kUnitAnswerBound));
    // A note-on of velocity 0 reaches a JACK client under PipeWire as a note-off.
    sim.clearReceived();
    send({{0x80, 0x3E, 0x40}});
    EXPECT_TRUE(sim.waitForSequence(lampOf(4, 0), kUnitAnswerBound));
}

// A tap of an emulated MUTE leaves the light as the host last set it; a host
// that answers "off", or nothing, sees the light follow the key.
TEST_F(HostMIDIToTheUnitTest, AnEmulatedMutesLightIsTheHosts) {
    startDriver();
    listenToPublicSource();
    emulateMute1(0);
    const Bytes muteDown{0x90, 0x10, 0x7F};
    const Bytes muteUp{0x90, 0x10, 0x00};
    struct Case {
        const char* what;
        std::optional<Bytes> answer;
        std::int32_t lightAfter;
    };
    const std::vector<Case> cases = {
        {"the host answers off", muteUp, 0},
        {"the host does not answer", std::nullopt, 0},
        {"the host answers on", muteDown, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(0, 1, muteDown);
        if (c.answer) {
            send({*c.answer});
        }
        takeReceived();
        press(0, 0, muteUp);
        EXPECT_EQ(takeReceived(), lampOf(0, c.lightAfter));
    }
    // Ardour unmutes under PipeWire with a note-off.
    send({{0x80, 0x10, 0x40}});
    EXPECT_EQ(takeReceived(), lampOf(0, 0));
}

TEST_F(HostMIDIToTheUnitTest, ALampControllerLightsTheUnitAndRunningStatusIsSplit) {
    startDriver();
    send({{kLampStatus, kLampA, 0x7F}});
    ASSERT_TRUE(sim.waitForSequence({kLampStatus, kLampA, 0x7F}, kUnitAnswerBound));
    sim.clearReceived();
    // The second lamp of a run shares the first one's status byte.
    send({{kLampStatus, kLampA, 0x00, kLampB, 0x7F}});
    EXPECT_TRUE(sim.waitForSequence({kLampStatus, kLampA, 0x00, kLampStatus, kLampB, 0x7F}, kUnitAnswerBound))
        << ::testing::PrintToString(sim.received());
    // A timing clock may fall between a message's data bytes; the run goes on around it.
    constexpr std::uint8_t kTimingClock = 0xF8;
    sim.clearReceived();
    send({{kLampStatus, kLampA, kTimingClock, 0x7F, kLampB, kTimingClock, 0x00}});
    EXPECT_TRUE(sim.waitForSequence({kLampStatus, kLampB, 0x00}, kUnitAnswerBound))
        << ::testing::PrintToString(sim.received());
    EXPECT_TRUE(sim.waitForSequence({kLampStatus, kLampA, 0x7F}, kUnitAnswerBound))
        << ::testing::PrintToString(sim.received());
}

TEST_F(HostMIDIToTheUnitTest, DisplayTextSpreadOverPacketsArrivesWhole) {
    startDriver();
    const Bytes text = MainLCDText(40);
    const auto cut = [&](std::size_t from, std::size_t to) {
        return Bytes(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(to));
    };
    send({cut(0, 16), cut(16, 36), cut(36, text.size())});
    EXPECT_TRUE(sim.waitForSequence(text, kUnitAnswerBound)) << ::testing::PrintToString(sim.received());
}

TEST_F(HostMIDIToTheUnitTest, WhatTheUnitMustNotSeeStaysBehind) {
    startDriver();
    log::Capture log;
    const Bytes tooLong = MainLCDText(300);
    const Bytes head(tooLong.begin(), tooLong.begin() + 200);
    const Bytes tail(tooLong.begin() + 200, tooLong.end());
    // Too long to glue; a note nothing answers; a lone end of a message.
    send({head, tail});
    send({{0x90, 0x3C, 0x7F}, {0xF7}});
    EXPECT_EQ(receivedUpToMarker(), Bytes{});
    EXPECT_TRUE(log.contains("longer than 256 bytes")) << log.all();
}

TEST_F(HostMIDIToTheUnitTest, RelayedBytesReachTheUnitAsWholeMessagesOnly) {
    startDriver();
    const Bytes relayed{kLampStatus, kLampA, 0x7F, kLampStatus, kLampB, 0x00,
                        0xF0,        MFR,    0x25, 0x43,        0x00};
    onLoop([&] {
        common::SServerSpec data(0, relayed);
        ExternalUpdates(driver->Context())
            .HandleExternalMessage(common::message::kServerData, data.Serialize());
    });
    EXPECT_EQ(receivedUpToMarker(), (Bytes{kLampStatus, kLampA, 0x7F, kLampStatus, kLampB, 0x00}));
}

// Each message of a relay's record is judged on its own: a universal or
// another maker's system-exclusive message is counted under the relay's name
// before, between or after the others, and every other message arrives.
TEST_F(HostMIDIToTheUnitTest, ARelayedMessageTheUnitMustNotGetIsCountedWhereverItLies) {
    startDriver();
    constexpr std::uint32_t kRelay = 0x45646974;  // 'Edit'
    const Bytes note{0x90, 0x3C, 0x7F};
    const Bytes universal{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes foreign{0xF0, 0x43, 0x10, 0x01, 0xF7};
    const auto joined = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    log::Capture log;
    for (const Bytes& record :
         {joined({universal, note}), joined({foreign, note}), joined({note, foreign, note}),
          joined({note, universal}), foreign}) {
        onLoop([&] {
            common::SServerSpec data(kRelay, record);
            ExternalUpdates(driver->Context())
                .HandleExternalMessage(common::message::kServerData, data.Serialize());
        });
    }
    EXPECT_EQ(receivedUpToMarker(), joined({note, note, note, note, note}));
    // 6 + 5 + 5 + 6 + 5 bytes, told by the closing line once the relay is quiet.
    EXPECT_TRUE(eventually([&] { return log.contains("27 byte(s) for the unit dropped in all"); },
                           kUnitAnswerBound))
        << log.all();
    EXPECT_TRUE(log.contains("relay 'Edit'")) << log.all();
    EXPECT_TRUE(log.contains("a universal system-exclusive message")) << log.all();
    EXPECT_TRUE(log.contains("another maker's system-exclusive message")) << log.all();
}

// Every byte a relay sends ends at the unit or in a line: a display text the
// unit shows already goes again, and one for a display whose own action
// fills it is counted under the relay's name.
TEST_F(HostMIDIToTheUnitTest, ARelayedDisplayTextReachesTheUnitOrIsCounted) {
    startDriver();
    constexpr std::uint32_t kRelay = 0x45646974;  // 'Edit'
    const Bytes text = MainLCDText(6);
    relay(kRelay, text);
    relay(kRelay, text);
    Bytes twice = text;
    twice.insert(twice.end(), text.begin(), text.end());
    EXPECT_EQ(takeReceived(), twice);

    log::Capture log;
    plist::Dict own;
    own.set(common::VNL_Key_ActionType, std::int64_t{0x100001});
    own.set(common::VNL_Key_Display_Text, "Mine");
    onLoop([&] {
        VNL_IOProcessor* io = driver->IOProcessor();
        VNL_DriverDisplayControl* line = io->Model()->SelectedKeyset()->DisplayAt(0, 0, 0);
        ASSERT_NE(line, nullptr);
        line->SetAction(io->Parts().ActionCreator()->CreateActionFromArchive(own, line));
    });
    takeReceived();
    relay(kRelay, text);
    EXPECT_EQ(takeReceived(), Bytes{});
    EXPECT_TRUE(
        log.contains("relay 'Edit': 13 byte(s) for the unit dropped (the display shows "
                     "its action's text, not a relay's)"))
        << log.all();
}

TEST_F(HostMIDIToTheUnitTest, LeavingHUIModeSendsTheHostModeCommandAgain) {
    startDriver();
    const auto keyset = [&] { return driver->IOProcessor()->Model()->KeysetAt(0); };
    onLoop([&] { keyset()->SetEmulationMode(VNL_DriverKeyset::kHUIEmulationMode); });
    // The HUI ping puts the driver in HUI mode; the keyset's own emulation
    // answers it, so it stays away from the unit.
    send({{0x90, 0x00, 0x00}});
    EXPECT_EQ(receivedUpToMarker(), Bytes{});
    EXPECT_TRUE(onLoop([&] { return driver->IOProcessor()->HUIModeActive(); }));
    onLoop([&] {
        keyset()->SetEmulationMode(0);
        keyset()->Deactivate();
        keyset()->Activate();
    });
    EXPECT_TRUE(sim.waitForSequence(kHostModeCommand, kUnitAnswerBound));
    EXPECT_FALSE(onLoop([&] { return driver->IOProcessor()->HUIModeActive(); }));
}

TEST_F(HostMIDIToTheUnitTest, SendsBeyondTheBacklogAreDroppedAndCounted) {
    startDriver();
    log::Capture log;
    // The executor is busy until the test lets it go.
    std::promise<void> go;
    std::shared_future<void> gone = go.get_future().share();
    driver->IOExecutor().post([gone] { gone.wait(); });
    // One lamp, set again and again in one run.
    const auto run = [](std::uint8_t lamp) {
        Bytes bytes{kLampStatus};
        for (int i = 0; i < 2046; ++i) {
            bytes.insert(bytes.end(), {lamp, 0x7F});
        }
        midi::PacketList list;
        list.add(0, bytes);
        return list;
    };
    const midi::PacketList lampA = run(kLampA);
    for (std::size_t sent = 0; sent + lampA.byteCount() <= HostMIDIBacklog::kMaxPendingBytes;
         sent += lampA.byteCount()) {
        glue->send(lampA, destination);
    }
    const midi::PacketList lampB = run(kLampB);
    glue->send(lampB, destination);
    EXPECT_EQ(driver->Context().HostMIDIDrops().total(), lampB.byteCount());
    EXPECT_TRUE(log.contains("MIDI from applications: 4093 byte(s) for the unit dropped (the "
                             "driver is behind by"))
        << log.all();
    go.set_value();
    EXPECT_TRUE(eventually([&] { return glue->Backlog().PendingBytes() == 0; }, 10s));
    const Bytes at = receivedUpToMarker();
    EXPECT_EQ(fixtures::UnitSimulator::find(at, {kLampStatus, kLampB, 0x7F}),
              fixtures::UnitSimulator::npos);
}

// While the unit is gone an application's MIDI is lost on the wire: counted
// in bytes under the same name as what the backlog refuses.
TEST_F(HostMIDIToTheUnitTest, MIDISentWhileTheUnitIsGoneIsCountedInBytesAsTheApplications) {
    startDriver();
    log::Capture log;
    sim.refuseConnections();
    sim.closeConnection();
    ASSERT_TRUE(eventually([&] { return onLoop([&] { return !driver->IsConnected(); }); }, 10s));
    constexpr int kLamps = 40;
    for (int i = 0; i < kLamps; ++i) {
        send({{kLampStatus, kLampA, static_cast<std::uint8_t>(i % 2 ? 0x7F : 0x00)}});
    }
    constexpr std::uint64_t kBytes = 3 * kLamps;
    EXPECT_TRUE(eventually(
        [&] { return onLoop([&] { return driver->Context().HostMIDIDrops().total(); }) == kBytes; },
        10s));
    EXPECT_TRUE(
        log.contains("MIDI from applications: 3 byte(s) for the unit dropped (the unit is not "
                     "connected)"))
        << log.all();
}

}  // namespace
}  // namespace vnl::driver_tests
