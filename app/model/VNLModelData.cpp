/*
 * Holds the list of keysets, the selection indexes, the network settings and the record of an
 * owner keyset. It also archives them and looks keysets up by signature, bundle ID, name or port.
 * Each new model makes itself the shared default, and on destruction clears that default only if
 * it is still the one. The keyset factories are hooks that return nullptr in the base, and the add
 * and insert methods drop a null keyset. A signature of 0 or kUnknownSignature means the keyset is
 * identified by bundle ID instead.
 */
#include "app/model/VNLModelData.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

using Need = VNLArchiveReader::Need;

// A function-local static pointer that does not own the model.
VNLModelData*& sharedModel() {
    static VNLModelData* model = nullptr;
    return model;
}

bool matchedByBundleID(std::uint32_t signature) {
    // True for signatures that cannot identify an application, so matching falls to the bundle ID.
    return signature == 0 || signature == VNLKeyset::kUnknownSignature;
}

}  // namespace

VNLModelData::VNLModelData() {
    // The most recently constructed model replaces any earlier default.
    setDefaultModelData(this);
}

VNLModelData::~VNLModelData() {
    // A model that is no longer the default leaves the current default alone.
    if (sharedModel() == this)
        sharedModel() = nullptr;
}

VNLModelData* VNLModelData::defaultModelData() {
    return sharedModel();
}

void VNLModelData::setDefaultModelData(VNLModelData* model) {
    sharedModel() = model;
}

// ---- Archive ----------------------------------------------------------------

void VNLModelData::readArchive(const VNLArchiveReader& archive) {
    // A missing flag reads as false. A missing address or port keeps the current value.
    oneTouchRecordDefault_ = archive.flag(VNL_Key_OneTouchDefault, Need::Required).value_or(false);
    if (auto address = archive.string(VNL_Key_IPAddress))
        ipAddress_ = std::move(address);
    if (auto port = archive.uint32(VNL_Key_EthernetPort, Need::Required))
        ethernetPort_ = *port;

    const bool hasOwner = archive.flag(VNL_Key_HasOwnerKeyset, Need::Required).value_or(false);
    if (hasOwner) {
        // A missing signature text is passed to fourCCFromText as an empty string.
        setHasOwnerKeyset(
            true, archive.string(VNL_Key_OwnerKeysetBundleID),
            fourCCFromText(archive.string(VNL_Key_OwnerKeysetSignature).value_or("")));
    } else {
        archive.has(VNL_Key_OwnerKeysetBundleID);  // stale values of a cleared owner
        archive.has(VNL_Key_OwnerKeysetSignature);
        setHasOwnerKeyset(false, std::nullopt, 0);
    }

    const plist::Array* stored = archive.array(VNL_Key_Keysets, Need::Required);
    // A missing or empty list keeps the keysets the model already has.
    if (!stored || stored->empty())
        return;
    std::vector<std::unique_ptr<VNLKeyset>> keysets;
    for (const plist::Value& entry : *stored) {
        const plist::Dict* dict = entry.dict();
        std::unique_ptr<VNLKeyset> keyset;
        // Through the base factory every entry yields nullptr, so every entry is noted as skipped
        // and the current keysets stay.
        if (dict)
            keyset = createKeysetFromArchive(VNLArchiveReader(*dict, "keyset"));
        if (keyset) {
            keysets.push_back(std::move(keyset));
        } else {
            archive.note("a keyset entry that is not a keyset dictionary is skipped");
        }
    }
    // The model always holds a keyset: with none readable the default stays.
    if (!keysets.empty())
        keysets_ = std::move(keysets);
}

void VNLModelData::writeTo(plist::Dict& dict) const {
    // The one-touch default is written as the integer 1 or 0.
    put(dict, VNL_Key_OneTouchDefault, plist::Value(std::int64_t{oneTouchRecordDefault_ ? 1 : 0}));
    if (ipAddress_)
        put(dict, VNL_Key_IPAddress, *ipAddress_);
    put(dict, VNL_Key_EthernetPort, plist::Value(ethernetPort_));
    put(dict, VNL_Key_HasOwnerKeyset, plist::Value(hasOwnerKeyset_));
    if (hasOwnerKeyset_) {
        // An empty bundle ID is left out, so reading it back gives no bundle ID.
        if (ownerBundleID_ && !ownerBundleID_->empty()) {
            put(dict, VNL_Key_OwnerKeysetBundleID, *ownerBundleID_);
        }
        put(dict, VNL_Key_OwnerKeysetSignature, fourCCText(ownerSignature_));
    }
    plist::Array keysets;
    for (const auto& keyset : keysets_) {
        plist::Dict stored;
        keyset->writeTo(stored);
        keysets.emplace_back(std::move(stored));
    }
    // Keysets are written in list order, which is the order readArchive rebuilds.
    put(dict, VNL_Key_Keysets, std::move(keysets));
}

// ---- Keyset factories of the generic model ------------------------------------

std::unique_ptr<VNLKeyset> VNLModelData::createKeysetFromArchive(const VNLArchiveReader&) {
    log::info("VNLModelData subclasses must override createKeysetFromArchive");
    return nullptr;
}

std::unique_ptr<VNLKeyset> VNLModelData::createKeysetWithName(std::optional<std::string>,
                                                              std::uint32_t) {
    log::info("VNLModelData subclasses must override createKeysetWithName:andSignature:");
    return nullptr;
}

std::unique_ptr<VNLKeyset> VNLModelData::createKeysetWithName(std::optional<std::string>,
                                                              std::uint32_t,
                                                              std::optional<std::string>) {
    log::info("VNLModelData subclasses must override createKeysetWithName:signature:andBundleID:");
    return nullptr;
}

std::unique_ptr<VNLKeyset> VNLModelData::createKeysetWithPropertiesOfKeyset(const VNLKeyset&) {
    log::info("VNLModelData subclasses must override createKeysetWithPropertiesOfKeyset:");
    return nullptr;
}

// ---- Keyset list --------------------------------------------------------------

VNLKeyset* VNLModelData::keysetAtIndex(std::int64_t index) const {
    // A negative or too-large index gives nullptr, and the methods below rely on this as their
    // bounds check.
    if (index < 0 || index >= numberOfKeysets())
        return nullptr;
    return keysets_[static_cast<std::size_t>(index)].get();
}

void VNLModelData::addKeyset(std::unique_ptr<VNLKeyset> keyset) {
    // A null keyset, for example from a failed factory, is dropped silently.
    if (keyset)
        keysets_.push_back(std::move(keyset));
}

void VNLModelData::addKeysetWithName(std::optional<std::string> name, std::uint32_t signature) {
    addKeyset(createKeysetWithName(std::move(name), signature));
}

void VNLModelData::addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                                     std::optional<std::string> bundleID) {
    addKeyset(createKeysetWithName(std::move(name), signature, std::move(bundleID)));
}

void VNLModelData::addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                                     std::vector<std::uint8_t> icon) {
    // The icon is set only when the factory produced a keyset.
    auto keyset = createKeysetWithName(std::move(name), signature);
    if (keyset)
        keyset->setIcon(std::move(icon));
    addKeyset(std::move(keyset));
}

void VNLModelData::addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                                     std::optional<std::string> bundleID,
                                     std::vector<std::uint8_t> icon) {
    auto keyset = createKeysetWithName(std::move(name), signature, std::move(bundleID));
    if (keyset)
        keyset->setIcon(std::move(icon));
    addKeyset(std::move(keyset));
}

void VNLModelData::insertKeyset(std::unique_ptr<VNLKeyset> keyset, std::int64_t index) {
    if (!keyset)
        return;
    // The position is clamped. With 3 keysets, an index of 5 appends at position 3 and an index of
    // -1 inserts at the front.
    const std::int64_t at = std::clamp<std::int64_t>(index, 0, numberOfKeysets());
    keysets_.insert(keysets_.begin() + at, std::move(keyset));
}

std::unique_ptr<VNLKeyset> VNLModelData::replaceKeysetAtIndex(std::int64_t index,
                                                              std::unique_ptr<VNLKeyset> keyset) {
    // On failure the given keyset is handed back to the caller. On success the displaced one is
    // returned.
    if (!keyset || !keysetAtIndex(index))
        return keyset;
    std::swap(keysets_[static_cast<std::size_t>(index)], keyset);
    return keyset;
}

std::unique_ptr<VNLKeyset> VNLModelData::ReplaceMatchingKeyset(std::unique_ptr<VNLKeyset> keyset) {
    if (!keyset)
        return keyset;
    // When no keyset matches, the index is -1, and the new keyset comes back unchanged.
    const std::int64_t index =
        indexOfKeysetForApplication(keyset->signature(), keyset->bundleID().value_or(""));
    return replaceKeysetAtIndex(index, std::move(keyset));
}

bool VNLModelData::isOwnerKeyset(const VNLKeyset& keyset) const {
    if (!hasOwnerKeyset_)
        return false;
    // A keyset with a non-empty bundle ID is matched by bundle ID only. Otherwise it is matched by
    // signature, unless the owner's signature is one that defers to the bundle ID.
    if (keyset.bundleID() && !keyset.bundleID()->empty()) {
        return ownerBundleID_ && !ownerBundleID_->empty() && *ownerBundleID_ == *keyset.bundleID();
    }
    return !matchedByBundleID(ownerSignature_) && ownerSignature_ == keyset.signature();
}

std::unique_ptr<VNLKeyset> VNLModelData::removeKeysetAt(std::size_t index) {
    // Removing the owner keyset also clears the owner record. The index must be valid, because
    // only callers check it.
    if (isOwnerKeyset(*keysets_[index]))
        setHasOwnerKeyset(false, std::nullopt, 0);
    std::unique_ptr<VNLKeyset> removed = std::move(keysets_[index]);
    keysets_.erase(keysets_.begin() + static_cast<std::ptrdiff_t>(index));
    return removed;
}

std::unique_ptr<VNLKeyset> VNLModelData::deleteCurrentKeyset() {
    return deleteKeysetAtIndex(selectedKeysetIndex_);
}

std::unique_ptr<VNLKeyset> VNLModelData::deleteKeysetAtIndex(std::int64_t index) {
    if (!keysetAtIndex(index))
        return nullptr;
    return removeKeysetAt(static_cast<std::size_t>(index));
}

std::int64_t VNLModelData::indexOfKeysetWithSignature(std::uint32_t signature) const {
    for (std::size_t i = 0; i < keysets_.size(); ++i) {
        if (keysets_[i]->signature() == signature)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::int64_t VNLModelData::indexOfKeysetWithBundleID(std::string_view bundleID) const {
    for (std::size_t i = 0; i < keysets_.size(); ++i) {
        const auto& own = keysets_[i]->bundleID();
        if (own && *own == bundleID)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::int64_t VNLModelData::indexOfKeysetForApplication(std::uint32_t signature,
                                                      std::string_view bundleID) const {
    // The signature is tried first, unless it is 0 or unknown, and the bundle ID second. For
    // example, signature 0 with bundle ID "x" searches by bundle ID, while a known signature with
    // no match and an empty bundle ID returns -1.
    const std::int64_t bySignature =
        matchedByBundleID(signature) ? -1 : indexOfKeysetWithSignature(signature);
    if (bySignature >= 0 || bundleID.empty())
        return bySignature;
    return indexOfKeysetWithBundleID(bundleID);
}

std::vector<std::int64_t> VNLModelData::indexesOfKeysetsForApplication(
    std::uint32_t signature, std::string_view bundleID) const {
    std::vector<std::int64_t> found;
    for (std::size_t i = 0; i < keysets_.size(); ++i) {
        const VNLKeyset& keyset = *keysets_[i];
        // Unlike indexOfKeysetForApplication, this collects every keyset that matches either the
        // signature or the bundle ID.
        const bool sameSignature = !matchedByBundleID(signature) && keyset.signature() == signature;
        // A keyset without a bundle ID compares unequal, so it never matches by bundle ID.
        const bool sameBundleID = !bundleID.empty() && keyset.bundleID() == bundleID;
        if (sameSignature || sameBundleID)
            found.push_back(static_cast<std::int64_t>(i));
    }
    return found;
}

std::int64_t VNLModelData::indexOfKeysetWithName(std::string_view name) const {
    for (std::size_t i = 0; i < keysets_.size(); ++i) {
        const VNLKeyset& keyset = *keysets_[i];
        // Names are matched only among keysets identified by bundle ID.
        if (matchedByBundleID(keyset.signature()) && keyset.name() && *keyset.name() == name) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

std::int64_t VNLModelData::appPortInUse(std::uint64_t port) const {
    for (std::size_t i = 0; i < keysets_.size(); ++i) {
        // Only keysets that connect over Ethernet can hold a port.
        if (keysets_[i]->connectViaEthernet() && keysets_[i]->ethernetPort() == port) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// ---- Selection and addressing ---------------------------------------------------

void VNLModelData::setSelectedKeysetIndex(std::int64_t index) {
    // The index is clamped to the list. With 3 keysets, 9 becomes 2, and with none the index
    // becomes 0.
    selectedKeysetIndex_ =
        std::clamp<std::int64_t>(index, 0, std::max<std::int64_t>(numberOfKeysets() - 1, 0));
}

VNLModelData::DisplaySelection VNLModelData::selectedDisplayAndGroup() const {
    // The pair is returned in the order display, then group.
    return {selectedDisplayControlIndex_, selectedDisplayGroupIndex_};
}

void VNLModelData::setSelectedDisplay(std::int64_t display, std::int64_t group) {
    selectedDisplayControlIndex_ = display;
    selectedDisplayGroupIndex_ = group;
}

VNLLayer* VNLModelData::selectedLayer() const {
    const VNLKeyset* keyset = selectedKeyset();
    return keyset ? keyset->layerAtIndex(selectedLayerIndex_) : nullptr;
}

VNLControl* VNLModelData::selectedControl() const {
    // The lookup gives nullptr when the selected keyset index is out of range.
    return controlForKeyset(selectedKeysetIndex_, selectedLayerIndex_, selectedGroupIndex_,
                            selectedControlIndex_);
}

VNLControl* VNLModelData::selectedDisplay() const {
    return displayForKeyset(selectedKeysetIndex_, selectedLayerIndex_, selectedDisplayGroupIndex_,
                            selectedDisplayControlIndex_);
}

const VNLAction* VNLModelData::selectedControlAction() const {
    const VNLControl* control = selectedControl();
    return control ? control->action() : nullptr;
}

void VNLModelData::setSelectedControlAction(const VNLAction* action) {
    // With no selected control, nothing changes.
    if (VNLControl* control = selectedControl())
        control->setAction(action);
}

void VNLModelData::setSelectedControlUserName(std::optional<std::string> name) {
    if (VNLControl* control = selectedControl())
        control->setUserName(std::move(name));
}

VNLControl* VNLModelData::controlForKeyset(std::int64_t keyset, std::int64_t layer,
                                           std::int64_t group, std::int64_t index) const {
    const VNLKeyset* found = keysetAtIndex(keyset);
    return found ? found->controlForLayer(layer, group, index) : nullptr;
}

VNLControl* VNLModelData::displayForKeyset(std::int64_t keyset, std::int64_t layer,
                                           std::int64_t group, std::int64_t index) const {
    const VNLKeyset* found = keysetAtIndex(keyset);
    return found ? found->displayForLayer(layer, group, index) : nullptr;
}

void VNLModelData::setAction(const VNLAction* action, std::int64_t keyset, std::int64_t layer,
                             std::int64_t group, std::int64_t index) {
    if (VNLControl* control = controlForKeyset(keyset, layer, group, index)) {
        control->setAction(action);
    }
}

void VNLModelData::setHasOwnerKeyset(bool has, std::optional<std::string> bundleID,
                                     std::uint32_t signature) {
    hasOwnerKeyset_ = has;
    // Clearing the owner discards any bundle ID and signature that are passed in.
    ownerBundleID_ = has ? std::move(bundleID) : std::nullopt;
    ownerSignature_ = has ? signature : 0;
}

}  // namespace vnl::app
