#pragma once
// The whole road beside a private JACK server (run through with_jack.sh):
// private XDG folders, the driver plug-in installed for midi-server, the unit
// simulator as the unit, a stored model in the preferences; midi-server
// started, a JACK test application connected to the driver's public ports,
// and the unit in host mode.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// What the unit sends for a control in a state.
inline std::vector<std::uint8_t> PressOf(std::uint32_t group, std::uint32_t index,
                                         std::int32_t value) {
    Tessel_Driver_Constants constants;
    std::uint8_t flagged[64];
    std::uint32_t length = sizeof flagged;
    constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length);
    return length > 1 ? std::vector<std::uint8_t>(flagged + 1, flagged + length)
                      : std::vector<std::uint8_t>{};
}

// One keyset in an emulation mode whose four layers hold the M keys M1 to
// M(key + 1), the last with the action.
inline plist::Dict OneKeyModel(std::uint32_t key, const plist::Dict& action,
                               std::int32_t emulationMode) {
    namespace keys = common;
    plist::Array mKeys;
    for (std::uint32_t i = 0; i <= key; ++i) {
        plist::Dict control;
        control.set(keys::VNL_Key_Name, "M" + std::to_string(i + 1));
        control.set(keys::VNL_Key_UserName, std::string());
        control.set(keys::VNL_Key_Type, std::int64_t{VNL_DriverControl::kButton});
        control.set(keys::VNL_Key_Latched, std::int64_t{0});
        if (i == key) {
            control.set(keys::VNL_Key_Action, action);
        }
        mKeys.push_back(std::move(control));
    }
    plist::Dict layer;
    layer.set(keys::VNL_Key_Groups, plist::Array{std::move(mKeys)});
    plist::Dict keyset;
    keyset.set(keys::VNL_Key_Name, std::string("Default"));
    keyset.set(keys::VNL_Key_Signature, std::string("----"));
    keyset.set(keys::VNL_Key_EmulationMode, emulationMode);
    keyset.set(keys::VNL_Key_Layers, plist::Array{layer, layer, layer, layer});
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets, plist::Array{std::move(keyset)});
    return model;
}

class DriverBesideJack {
  public:
    DriverBesideJack() = default;
    ~DriverBesideJack() {
        if (started_) {
            midi::ServerControl::quit();
        }
    }
    DriverBesideJack(const DriverBesideJack&) = delete;
    DriverBesideJack& operator=(const DriverBesideJack&) = delete;

    // Everything up to the unit in host mode; a failure ends the test.
    void start(const plist::Dict& storedModel) {
        using namespace std::chrono_literals;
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
        fs::copy_file(VNL_DRIVER_PLUGIN,
                      root / "data/vnl/MIDI Drivers/TesselEthernetMIDIDriver.so");

        plist::Dict preferences;
        preferences.set(common::VNL_Key_IPAddress, std::string("127.0.0.1"));
        preferences.set(common::VNL_Key_EthernetPort, std::int64_t{sim.port()});
        preferences.set(common::VNL_Key_ModelData, storedModel);
        auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
        ASSERT_TRUE(domain && domain->write(preferences));

        ASSERT_EQ(midi::ServerControl::start(), midi::Status::Ok);
        started_ = true;
        ASSERT_TRUE(probe.ok());
        const std::string publicOut = "Tessel Ethernet:Tessel out";
        const std::string publicIn = "Tessel Ethernet:Tessel in";
        ASSERT_TRUE(midi::test::eventually(
            [&] { return jack_port_by_name(probe.client(), publicOut.c_str()); }, 5000ms))
            << "the driver's public entity never appeared in JACK";
        ASSERT_TRUE(midi::test::connectPorts(probe.client(), publicOut, probe.name("in")));
        ASSERT_TRUE(midi::test::connectPorts(probe.client(), probe.name("out"), publicIn));
        ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}, 5s))
            << "the driver never put the unit in host mode";
    }

    midi::test::TempFolder root;
    fixtures::UnitSimulator sim;
    midi::test::JackProbe probe;

  private:
    bool started_ = false;
};

}  // namespace vnl::driver_tests
