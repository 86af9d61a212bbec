#pragma once
// What the tests running midi-server with the driver plug-in share: a private
// world (XDG folders under a temporary root, the plug-in installed there), a
// stored keyset of M keys with the actions a test gives them, and the unit's
// message for a key.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/platform/midi/TempFolder.h"

namespace vnl::driver_tests {

inline constexpr std::uint32_t kMKeys = common::Index(common::ControlGroup::MKeys);

// One keyset whose four layers hold the M keys up to the last one given an
// action (index → action dictionary), in an emulation mode.
inline plist::Dict StoredMKeysModel(const std::map<std::uint32_t, plist::Dict>& actions,
                                    std::int32_t emulationMode = 0) {
    namespace keys = common;
    const std::uint32_t last = actions.empty() ? 0 : actions.rbegin()->first;
    plist::Array mKeys;
    for (std::uint32_t i = 0; i <= last; ++i) {
        plist::Dict key;
        key.set(keys::VNL_Key_Name, "M" + std::to_string(i + 1));
        key.set(keys::VNL_Key_UserName, std::string());
        key.set(keys::VNL_Key_Type, std::int64_t{VNL_DriverControl::kButton});
        key.set(keys::VNL_Key_Latched, std::int64_t{0});
        if (auto action = actions.find(i); action != actions.end()) {
            key.set(keys::VNL_Key_Action, action->second);
        }
        mKeys.push_back(std::move(key));
    }
    plist::Dict layer;
    layer.set(keys::VNL_Key_Groups, plist::Array{std::move(mKeys)});
    plist::Dict keyset;
    keyset.set(keys::VNL_Key_Name, std::string("Default"));
    keyset.set(keys::VNL_Key_Signature, std::string("----"));
    if (emulationMode != 0) {
        keyset.set(keys::VNL_Key_EmulationMode, emulationMode);
    }
    keyset.set(keys::VNL_Key_Layers, plist::Array{layer, layer, layer, layer});
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets, plist::Array{std::move(keyset)});
    return model;
}

// The unit's message for a control in a state, without the driver's flag.
inline std::vector<std::uint8_t> PressOf(std::uint32_t group, std::uint32_t index,
                                         std::int32_t value) {
    Tessel_Driver_Constants constants;
    std::uint8_t flagged[64];
    std::uint32_t length = sizeof flagged;
    constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length);
    return length > 1 ? std::vector<std::uint8_t>(flagged + 1, flagged + length)
                      : std::vector<std::uint8_t>{};
}

// Points the XDG folders at the root (midi-server, started later, inherits
// them), installs the plug-in there and writes the preference file naming the
// simulator's port and the stored model.
inline bool EnterPrivateWorld(const midi::test::TempFolder& root, const char* midiServer,
                              const char* plugin, std::uint16_t unitPort, plist::Dict model) {
    namespace fs = std::filesystem;
    for (const char* folder : {"run", "state", "data/vnl/MIDI Drivers", "config"}) {
        fs::create_directories(root / folder);
    }
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv(midi::kServerProgramEnv, midiServer, 1);
    fs::copy_file(plugin, root / "data/vnl/MIDI Drivers/TesselEthernetMIDIDriver.so");

    plist::Dict preferences;
    preferences.set(common::VNL_Key_IPAddress, std::string("127.0.0.1"));
    preferences.set(common::VNL_Key_EthernetPort, std::int64_t{unitPort});
    preferences.set(common::VNL_Key_ModelData, std::move(model));
    auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
    return domain && domain->write(preferences);
}

}  // namespace vnl::driver_tests
