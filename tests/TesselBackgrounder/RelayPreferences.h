#pragma once
// Stored models for relay tests: the configuration application's domain with
// keysets that do or do not ask for a local TCP relay.

#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

namespace vnl::agent_tests {

struct RelayKeyset {
    std::string signature{};  // "????" for a keyset matched by bundle identifier
    std::string targetID{};
    std::string bundleID{};
    bool relayed = true;
    std::optional<std::int64_t> port{};
};

inline plist::Dict RelayPreferences(const std::vector<RelayKeyset>& keysets) {
    namespace keys = common;
    plist::Array archived;
    for (const RelayKeyset& keyset : keysets) {
        plist::Dict entry;
        entry.set(keys::VNL_Key_Signature, keyset.signature);
        entry.set(keys::VNL_Key_AppBundleID, keyset.bundleID);
        entry.set(keys::VNL_Key_AppTargetID, keyset.targetID);
        entry.set(keys::VNL_Key_ConnectViaEthernet, std::int64_t{keyset.relayed ? 1 : 0});
        if (keyset.port)
            entry.set(keys::VNL_Key_EthernetPort, *keyset.port);
        archived.emplace_back(std::move(entry));
    }
    plist::Dict model;
    model.set(keys::VNL_Key_Keysets, std::move(archived));
    plist::Dict preferences;
    preferences.set(keys::VNL_Key_ModelData, std::move(model));
    return preferences;
}

}  // namespace vnl::agent_tests
