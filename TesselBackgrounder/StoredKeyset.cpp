/*
 * Turns the keysets stored in the preferences into plain records, with no failure on missing or
 * malformed entries. Array entries that are not dictionaries are skipped, and absent fields fall
 * back to defaults.
 */
#include "TesselBackgrounder/StoredKeyset.h"

#include "VNLCommon/VNL_KeyStrings.h"

namespace keys = vnl::common;

namespace {

// A code stored as its four characters; anything else is no code.
std::optional<std::uint32_t> FourCharCodeAt(const vnl::plist::Dict& keyset, const char* key) {
    const std::string* text = keyset.string(key);
    if (text == nullptr)
        return std::nullopt;
    const std::uint32_t code = vnl::plist::fourCCFromString(*text);
    if (code == vnl::plist::kUnknownFourCC && *text != "????")
        return std::nullopt;
    return code;
}

}  // namespace

std::vector<StoredKeyset> StoredKeyset::ReadAll(const vnl::plist::Dict& preferences) {
    std::vector<StoredKeyset> all;
    const vnl::plist::Dict* model = preferences.dict(keys::VNL_Key_ModelData);
    const vnl::plist::Array* keysets = model ? model->array(keys::VNL_Key_Keysets) : nullptr;
    if (keysets == nullptr)
        return all;
    for (const vnl::plist::Value& entry : *keysets) {
        if (const vnl::plist::Dict* keyset = entry.dict())
            all.push_back(Read(*keyset));
    }
    return all;
}

StoredKeyset StoredKeyset::Read(const vnl::plist::Dict& keyset) {
    StoredKeyset stored;
    const auto signature = FourCharCodeAt(keyset, keys::VNL_Key_Signature);
    stored.targetID = FourCharCodeAt(keyset, keys::VNL_Key_AppTargetID).value_or(signature.value_or(0));
    if (signature == vnl::plist::kUnknownFourCC) {
        if (const std::string* bundleID = keyset.string(keys::VNL_Key_AppBundleID))
            stored.bundleID = *bundleID;
    }
    const auto relayed = keyset.int64(keys::VNL_Key_ConnectViaEthernet);
    // Any nonzero stored integer counts as relayed; a missing one counts as not relayed.
    stored.relayed = relayed && *relayed != 0;
    stored.port = keyset.int64(keys::VNL_Key_EthernetPort);
    return stored;
}
