/*
 * The model keeps an ordered list of keysets together with the selected index, and keeps that
 * index in range. Each change that replaces or removes the active keyset runs the termination
 * queue first, deactivates the old keyset, then activates its successor. Application lookups try
 * the signature, then the bundle identifier, and fall back to keyset 0. While the owner lock
 * holds, selection only records the index and layer changes are refused. Derived classes build
 * keysets from the archive, supply the default keyset and handle switch-state updates.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

#include <algorithm>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/ArchiveText.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"
#include "platform/log/Log.h"

namespace {

// This is the size limit passed to ReadArchiveText for the owner bundle identifier.
constexpr std::size_t kOwnerBundleIDBufferSize = 512;
// IndexOfKeyset returns this value when the keyset is not in the list; DeleteKeyset checks for it.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

}  // namespace

// A null model gives no context, so a part built without a model also gets no master timer.
DriverContext* ContextOf(const VNL_DriverModelData* model) {
    return model ? &model->Context() : nullptr;
}

VNLMasterTimer* MasterTimerOf(const VNL_DriverModelData* model) {
    const DriverContext* context = ContextOf(model);
    return context ? context->MasterTimer() : nullptr;
}

VNL_DriverModelData::VNL_DriverModelData(DriverContext& context) : context_(context) {}

VNL_DriverModelData::VNL_DriverModelData(DriverContext& context,
                                         const vnl::plist::Dict& modelDictionary)
    : context_(context) {
    // Only the owner fields are read here; the keysets are read by the derived constructor.
    OwnerKeysetInfoFromArchive(modelDictionary);
}

VNL_DriverModelData::~VNL_DriverModelData() = default;

void VNL_DriverModelData::EnsureDefaultKeyset() {
    if (keysets_.empty()) {
        vnl::log::info("VNL_DriverModelData: no keyset was stored; the default keyset is used");
        AddKeyset(CreateDefaultKeyset());
    }
}

void VNL_DriverModelData::CreateKeysetsFromArchive(const vnl::plist::Array& keysets) {
    // An entry that is not a dictionary, or that fails to build, is logged and passed over; the
    // loop goes on with the next entry.
    for (std::size_t i = 0; i < keysets.size(); ++i) {
        const vnl::plist::Dict* dictionary = keysets[i].dict();
        std::unique_ptr<VNL_DriverKeyset> keyset =
            dictionary ? CreateKeysetFromArchive(*dictionary) : nullptr;
        // Skipped, as the configuration application skips it, so that both
        // hold the same keysets at the same indexes.
        if (!keyset) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverModelData: stored keyset entry %zu is not a keyset; "
                            "skipped",
                            i);
            continue;
        }
        AddKeyset(std::move(keyset));
    }
}

void VNL_DriverModelData::AddKeyset(std::unique_ptr<VNL_DriverKeyset> keyset) {
    // A null keyset is dropped silently, so the list never holds a null entry; the lookups below
    // rely on this.
    if (keyset) {
        keysets_.push_back(std::move(keyset));
    }
}

VNL_DriverKeyset* VNL_DriverModelData::KeysetAt(std::uint32_t index) const {
    return index < keysets_.size() ? keysets_[index].get() : nullptr;
}

std::uint32_t VNL_DriverModelData::IndexOfKeyset(const VNL_DriverKeyset* keyset) const {
    for (std::uint32_t i = 0; i < keysets_.size(); ++i) {
        if (keysets_[i].get() == keyset) {
            return i;
        }
    }
    return kNoIndex;
}

void VNL_DriverModelData::ReleaseHeldKeys() {
    context_.Terminations().RunTerminator();
}

void VNL_DriverModelData::InsertKeyset(std::uint32_t index,
                                       std::unique_ptr<VNL_DriverKeyset> keyset) {
    if (!keyset) {
        return;
    }
    // Appending lies after the selected keyset, so the selected index needs no change.
    if (index >= keysets_.size()) {
        keysets_.push_back(std::move(keyset));
        return;
    }
    keysets_.insert(keysets_.begin() + index, std::move(keyset));
    // Example: with keyset 2 selected, inserting at 2 pushes it to 3, so the index becomes 3.
    // Inserting at 3 leaves it at 2.
    if (index <= selectedKeyset_) {
        ++selectedKeyset_;
    }
}

bool VNL_DriverModelData::UpdateKeyset(std::uint32_t index,
                                       std::unique_ptr<VNL_DriverKeyset> keyset) {
    if (!keyset) {
        return false;
    }
    if (index >= keysets_.size()) {
        VNL_LOG_LIMITED(LOG_ERR, "VNL_DriverModelData: refused to replace keyset %u (there are %u)",
                        index, NumKeysets());
        return false;
    }
    std::unique_ptr<VNL_DriverKeyset>& slot = keysets_[index];
    // The activity is read before the swap because the old keyset is destroyed by the assignment
    // below.
    const bool wasActive = slot->IsActive();
    if (wasActive) {
        // The termination queue runs while the old keyset still exists, before it is deactivated
        // and destroyed.
        ReleaseHeldKeys();
        slot->Deactivate();
    }
    slot = std::move(keyset);
    if (wasActive) {
        slot->Activate();
    }
    return true;
}

bool VNL_DriverModelData::DeleteKeysetAt(std::uint32_t index) {
    if (index >= keysets_.size()) {
        VNL_LOG_LIMITED(LOG_ERR, "VNL_DriverModelData: refused to delete keyset %u (there are %u)",
                        index, NumKeysets());
        return false;
    }
    // This refusal keeps the model from ever holding no keyset.
    if (keysets_.size() == 1) {
        VNL_LOG_LIMITED(LOG_ERR, "VNL_DriverModelData: refused to delete keyset %u, the only one",
                        index);
        return false;
    }
    const bool wasActive = keysets_[index]->IsActive();
    if (wasActive) {
        ReleaseHeldKeys();
        keysets_[index]->Deactivate();
    }
    keysets_.erase(keysets_.begin() + index);
    // Example with three keysets and keyset 2 selected: deleting 0 moves the selection to 1.
    // Deleting 2 leaves the index at 2, and the clamp below turns it into 1, the new last keyset.
    if (index < selectedKeyset_) {
        --selectedKeyset_;
    }
    selectedKeyset_ = std::min(selectedKeyset_, NumKeysets() - 1);
    if (wasActive) {
        // This activates whichever keyset is selected after the deletion, which is not necessarily
        // the deleted one's neighbour.
        keysets_[selectedKeyset_]->Activate();
    }
    return true;
}

bool VNL_DriverModelData::DeleteKeyset(const VNL_DriverKeyset* keyset) {
    const std::uint32_t index = IndexOfKeyset(keyset);
    // The short-circuit keeps kNoIndex from ever reaching DeleteKeysetAt.
    return index != kNoIndex && DeleteKeysetAt(index);
}

std::optional<std::uint32_t> VNL_DriverModelData::FirstKeysetWithSignature(
    std::uint32_t signature) const {
    for (std::uint32_t i = 0; i < keysets_.size(); ++i) {
        if (keysets_[i]->Signature() == signature) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> VNL_DriverModelData::FirstKeysetWithBundleID(
    std::string_view bundleIdentifier) const {
    for (std::uint32_t i = 0; i < keysets_.size(); ++i) {
        if (keysets_[i]->BundleID() == bundleIdentifier) {
            return i;
        }
    }
    return std::nullopt;
}

std::uint32_t VNL_DriverModelData::KeysetIndexForSignature(std::uint32_t signature) const {
    // A match at index 0 and no match both give 0, so callers cannot tell them apart.
    return FirstKeysetWithSignature(signature).value_or(0);
}

std::uint32_t VNL_DriverModelData::KeysetIndexForBundleID(std::string_view bundleIdentifier) const {
    return FirstKeysetWithBundleID(bundleIdentifier).value_or(0);
}

std::optional<std::uint32_t> VNL_DriverModelData::KeysetIndexForApplication(
    std::uint32_t signature, std::string_view bundleIdentifier) const {
    // kUnknownFourCC means the application gave no signature to match by.
    const bool hasSignature = signature != vnl::plist::kUnknownFourCC;
    if (!hasSignature && bundleIdentifier.empty()) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> found;
    if (hasSignature) {
        found = FirstKeysetWithSignature(signature);
    }
    // The bundle identifier is tried only when there is no signature or nothing matched it.
    // Example: an unmatched signature with a matching bundle identifier returns the bundle match.
    if (!found && !bundleIdentifier.empty()) {
        found = FirstKeysetWithBundleID(bundleIdentifier);
    }
    return found.value_or(0);
}

bool VNL_DriverModelData::OwnerLockHolds(std::uint32_t index) const {
    if (!hasOwnerKeyset_) {
        return false;
    }
    // The lock holds only while the owner application runs and a keyset other than the owner's is
    // asked for. The owner's keyset is found by bundle identifier alone, and that lookup falls
    // back to 0, so when no keyset has the owner's bundle identifier, keyset 0 counts as the
    // owner's.
    return context_.Activation().IsAplicationRunning(ownerBundleID_.c_str(), ownerSignature_) &&
           index != KeysetIndexForBundleID(ownerBundleID_);
}

bool VNL_DriverModelData::SetSelectedKeysetIndex(std::uint32_t index) {
    // Reselecting the current index returns at once, without releasing keys or reactivating.
    if (index == selectedKeyset_) {
        return true;
    }
    if (index >= keysets_.size()) {
        VNL_LOG_LIMITED(LOG_ERR, "VNL_DriverModelData: refused to select keyset %u (there are %u)",
                        index, NumKeysets());
        return false;
    }
    // Under the lock nothing is released, deactivated or activated; only the index changes.
    if (OwnerLockHolds(index)) {
        selectedKeyset_ = index;
        return true;
    }
    ReleaseHeldKeys();
    if (VNL_DriverKeyset* previous = SelectedKeyset()) {
        previous->Deactivate();
    }
    selectedKeyset_ = index;
    keysets_[index]->Activate();
    return true;
}

void VNL_DriverModelData::ActivateSelectedKeyset() {
    // While the lock holds, the selected keyset is not activated.
    if (!OwnerLockHolds(selectedKeyset_)) {
        if (VNL_DriverKeyset* keyset = SelectedKeyset()) {
            keyset->Activate();
        }
    }
}

std::uint32_t VNL_DriverModelData::SelectedLayerIndex() const {
    const VNL_DriverKeyset* keyset = SelectedKeyset();
    // With no keyset, layer 0 is reported.
    return keyset ? keyset->SelectedLayerIndex() : 0;
}

bool VNL_DriverModelData::SetSelectedLayerIndex(std::uint32_t layer) {
    // Changing layers is refused while the owner lock holds on the selected keyset.
    if (OwnerLockHolds(selectedKeyset_)) {
        return false;
    }
    VNL_DriverKeyset* keyset = SelectedKeyset();
    return keyset && keyset->SetSelectedLayerIndex(layer);
}

VNL_DriverControl* VNL_DriverModelData::ControlAt(std::uint32_t group,
                                                  std::uint32_t control) const {
    VNL_DriverKeyset* keyset = SelectedKeyset();
    return keyset ? keyset->ControlAt(group, control) : nullptr;
}

VNL_DriverDisplayControl* VNL_DriverModelData::DisplayAt(std::uint32_t group,
                                                         std::uint32_t display) const {
    VNL_DriverKeyset* keyset = SelectedKeyset();
    return keyset ? keyset->DisplayAt(group, display) : nullptr;
}

VNL_DriverControl* VNL_DriverModelData::ControlAt(std::uint32_t keyset, std::uint32_t layer,
                                                  std::uint32_t group,
                                                  std::uint32_t control) const {
    VNL_DriverKeyset* found = KeysetAt(keyset);
    return found ? found->ControlAt(layer, group, control) : nullptr;
}

VNL_DriverDisplayControl* VNL_DriverModelData::DisplayAt(std::uint32_t keyset, std::uint32_t layer,
                                                         std::uint32_t group,
                                                         std::uint32_t display) const {
    VNL_DriverKeyset* found = KeysetAt(keyset);
    return found ? found->DisplayAt(layer, group, display) : nullptr;
}

void VNL_DriverModelData::SetControlValueAndDisplay(std::uint32_t group, std::uint32_t control,
                                                    ControlAxis axis, std::int32_t value) {
    if (VNL_DriverControl* found = ControlAt(group, control)) {
        found->SetValueAndDisplay(axis, value);
    }
}

void VNL_DriverModelData::CheckForExternalStateUpdates(const std::uint8_t* bytes,
                                                       std::uint32_t length) {
    if (VNL_DriverKeyset* keyset = SelectedKeyset()) {
        keyset->CheckForExternalDisplayUpdate(bytes, length);
    }
}

std::uint32_t VNL_DriverModelData::GetModifierFunction() {
    return modifierFunction_;
}

void VNL_DriverModelData::SetModifierFunction(std::uint32_t value) {
    modifierFunction_ = value;
}

void VNL_DriverModelData::OwnerKeysetInfoFromArchive(const vnl::plist::Dict& dictionary) {
    namespace keys = vnl::common;
    // If the key is absent, all owner fields stay as they were. A value of 0 clears only the flag
    // and keeps the stored identifier and signature.
    const auto hasOwner = dictionary.int32(keys::VNL_Key_HasOwnerKeyset);
    if (!hasOwner) {
        return;
    }
    if (*hasOwner == 0) {
        hasOwnerKeyset_ = false;
        return;
    }
    hasOwnerKeyset_ = true;
    ownerBundleID_.clear();
    ownerSignature_ = 0;
    if (auto bundleID = vnl::driver::ReadArchiveText(dictionary, keys::VNL_Key_OwnerKeysetBundleID,
                                                     kOwnerBundleIDBufferSize)) {
        ownerBundleID_ = std::move(*bundleID);
    }
    if (const auto signature =
            vnl::driver::ReadArchiveFourCC(dictionary, keys::VNL_Key_OwnerKeysetSignature)) {
        ownerSignature_ = *signature;
    }
    // An owner with neither a bundle identifier nor a signature counts as no owner.
    if (ownerBundleID_.empty() && ownerSignature_ == 0) {
        hasOwnerKeyset_ = false;
    }
}

bool VNL_DriverModelData::HasOwnerKeyset() {
    return hasOwnerKeyset_;
}

std::uint32_t VNL_DriverModelData::OwnerSignature() {
    return ownerSignature_;
}

const std::string& VNL_DriverModelData::OwnerBundleID() {
    return ownerBundleID_;
}

void VNL_DriverModelData::EncoderUserNameChanged(VNL_DriverKeyset* keyset, std::uint32_t layer,
                                                 std::uint32_t group, std::uint32_t control) {
    VNL_DriverKeyset* selected = SelectedKeyset();
    if (!keyset || !selected || selected->Signature() != keyset->Signature()) {
        return;
    }
    if (selected->Signature() == vnl::plist::kUnknownFourCC &&
        selected->BundleID() != keyset->BundleID()) {
        return;
    }
    // The renamed encoder's own keyset is told, not the selected one.
    keyset->EncoderUserNameChanged(layer, group, control);
}
