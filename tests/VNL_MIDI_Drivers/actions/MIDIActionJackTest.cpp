// A MIDI action's message through the whole road, beside a private JACK
// server (run through with_jack.sh): midi-server loads the driver plug-in,
// the driver connects to the unit simulator and reads a stored keyset whose
// M5 key sends a custom note; the simulator presses M5 and a JACK application
// connected to the driver's public port receives the note.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/platform/midi/JackProbe.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using midi::test::eventually;
namespace keys = common;

constexpr std::uint32_t kNoteKey = 4;  // M5
const Bytes kNote{0x90, 0x3C, 0x7F};

// M5 sends kNote.
plist::Dict StoredModel() {
    plist::Dict midi;
    midi.set(keys::VNL_Key_ActionType, std::int64_t{0x104});
    midi.set(keys::VNL_Key_MIDIMode, std::int64_t{2});
    midi.set(keys::VNL_Key_MIDIMessage, plist::Data{{0x90, 0x3C, 0xF1}});
    return StoredMKeysModel({{kNoteKey, midi}});
}

TEST(MIDIActionJackTest, AKeysNoteReachesAJackApplication) {
    if (!std::getenv("WITH_JACK_INNER")) {
        GTEST_SKIP() << "run through with_jack.sh";
    }
    midi::test::TempFolder root;
    fixtures::UnitSimulator sim;
    ASSERT_TRUE(
        EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(), StoredModel()));

    ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    midi::test::JackProbe probe;
    ASSERT_TRUE(probe.ok());
    const std::string publicOut = "Tessel Ethernet:Tessel out";
    ASSERT_TRUE(
        eventually([&] { return jack_port_by_name(probe.client(), publicOut.c_str()); }, 5000ms))
        << "the driver's public entity never appeared in JACK";
    ASSERT_TRUE(midi::test::connectPorts(probe.client(), publicOut, probe.name("in")));
    ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7},
                                    ::vnl::test::kEventBound))
        << "the driver never put the unit in host mode";

    // JACK can lose a message in a cycle a client missed (and the first
    // cycles after a connection): press again until both the note and its
    // release have come through.
    const Bytes release{0x90, 0x3C, 0x00};
    auto heard = [&](const Bytes& message) {
        return midi::test::contains(probe.received(), message);
    };
    for (int attempt = 0; attempt < 10 && !(heard(kNote) && heard(release)); ++attempt) {
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 1)));
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 0)));
        eventually([&] { return heard(kNote) && heard(release); }, 1000ms);
    }
    EXPECT_TRUE(heard(kNote));
    EXPECT_TRUE(heard(release));
    midi::ServerControl::quit();
}

}  // namespace
}  // namespace vnl::driver_tests
