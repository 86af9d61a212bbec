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

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/platform/midi/JackProbe.h"
#include "tests/platform/midi/TempFolder.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using midi::test::eventually;
namespace keys = common;

constexpr std::uint32_t kMKeys = common::Index(common::ControlGroup::MKeys);
constexpr std::uint32_t kNoteKey = 4;  // M5
const Bytes kNote{0x90, 0x3C, 0x7F};

// One keyset whose four layers hold the M keys M1 to M5, M5 sending kNote.
plist::Dict StoredModel() {
    plist::Dict midi;
    midi.set(keys::VNL_Key_ActionType, std::int64_t{0x104});
    midi.set(keys::VNL_Key_MIDIMode, std::int64_t{2});
    midi.set(keys::VNL_Key_MIDIMessage, plist::Data{{0x90, 0x3C, 0xF1}});
    plist::Array mKeys;
    for (std::uint32_t i = 0; i <= kNoteKey; ++i) {
        plist::Dict key;
        key.set(keys::VNL_Key_Name, "M" + std::to_string(i + 1));
        key.set(keys::VNL_Key_UserName, std::string());
        key.set(keys::VNL_Key_Type, std::int64_t{VNL_DriverControl::kButton});
        key.set(keys::VNL_Key_Latched, std::int64_t{0});
        if (i == kNoteKey) {
            key.set(keys::VNL_Key_Action, midi);
        }
        mKeys.push_back(std::move(key));
    }
    plist::Dict layer;
    layer.set(keys::VNL_Key_Groups, plist::Array{std::move(mKeys)});
    plist::Dict keyset;
    keyset.set(keys::VNL_Key_Name, std::string("Default"));
    keyset.set(keys::VNL_Key_Signature, std::string("----"));
    keyset.set(keys::VNL_Key_Layers, plist::Array{layer, layer, layer, layer});
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets, plist::Array{std::move(keyset)});
    return model;
}

Bytes PressOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
    Tessel_Driver_Constants constants;
    std::uint8_t flagged[64];
    std::uint32_t length = sizeof flagged;
    constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length);
    return length > 1 ? Bytes(flagged + 1, flagged + length) : Bytes{};
}

TEST(MIDIActionJackTest, AKeysNoteReachesAJackApplication) {
    if (!std::getenv("WITH_JACK_INNER")) {
        GTEST_SKIP() << "run through with_jack.sh";
    }
    midi::test::TempFolder root;
    namespace fs = std::filesystem;
    for (const char* folder : {"run", "state", "data/vnl/MIDI Drivers", "config"}) {
        fs::create_directories(root / folder);
    }
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv(midi::kServerProgramEnv, MIDI_SERVER_PATH, 1);
    fs::copy_file(VNL_DRIVER_PLUGIN, root / "data/vnl/MIDI Drivers/TesselEthernetMIDIDriver.so");

    fixtures::UnitSimulator sim;
    plist::Dict preferences;
    preferences.set(keys::VNL_Key_IPAddress, std::string("127.0.0.1"));
    preferences.set(keys::VNL_Key_EthernetPort, std::int64_t{sim.port()});
    preferences.set(keys::VNL_Key_ModelData, StoredModel());
    auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
    ASSERT_TRUE(domain && domain->write(preferences));

    ASSERT_EQ(midi::ServerControl::start(), midi::Status::Ok);
    midi::test::JackProbe probe;
    ASSERT_TRUE(probe.ok());
    const std::string publicOut = "Tessel Ethernet:Tessel out";
    ASSERT_TRUE(
        eventually([&] { return jack_port_by_name(probe.client(), publicOut.c_str()); }, 5000ms))
        << "the driver's public entity never appeared in JACK";
    ASSERT_TRUE(midi::test::connectPorts(probe.client(), publicOut, probe.name("in")));
    ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}, 5s))
        << "the driver never put the unit in host mode";

    // The first cycles after a connection can lose a message: press again
    // until the note comes through.
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 1)));
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 0)));
        heard = eventually([&] { return midi::test::contains(probe.received(), kNote); }, 500ms);
    }
    EXPECT_TRUE(heard);
    // The release travels after the press: under load it can come a little later.
    EXPECT_TRUE(eventually(
        [&] { return midi::test::contains(probe.received(), {0x90, 0x3C, 0x00}); }, 2000ms));
    midi::ServerControl::quit();
}

}  // namespace
}  // namespace vnl::driver_tests
