#pragma once
// What the relay needs of one keyset in the configuration application's
// stored model: who it is for, and whether and where it wants a relay.
//
// A keyset is named by its target identifier ("VNLAppTID"), the code the
// driver addresses relay messages with; an archive without one falls back to
// the signature. A keyset matched by bundle identifier (signature "????")
// also carries that identifier, which is how its application is recognised
// in front.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist/Value.h"

struct StoredKeyset {
    std::uint32_t targetID = 0;
    std::string bundleID;          // empty unless the keyset is matched by it
    bool relayed = false;          // "VNLConViaEnet" set
    std::optional<std::int64_t> port;  // "VNLEnetPrt" as stored, when present

    // Every keyset of the stored model in the preference domain's top-level
    // dictionary, in order; none without a model.
    static std::vector<StoredKeyset> ReadAll(const vnl::plist::Dict& preferences);
    static StoredKeyset Read(const vnl::plist::Dict& keyset);
};
