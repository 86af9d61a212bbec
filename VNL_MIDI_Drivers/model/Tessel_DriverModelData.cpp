/*
 * Builds this product line's model either with one default keyset or from a stored dictionary, and
 * MakeModelData chooses between the two. Its keyset factories make product keysets. Bank access
 * and per-keyset settings reach a product keyset through a dynamic cast, so any other keyset
 * yields 0, false or a logged refusal.
 */
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/log/Log.h"

Tessel_DriverModelData::Tessel_DriverModelData(DriverContext& context)
    : VNL_DriverModelData(context) {
    // Called from this constructor after the base part is built, so the virtual call reaches this
    // class's override and yields a product keyset.
    AddKeyset(CreateDefaultKeyset());
}

Tessel_DriverModelData::Tessel_DriverModelData(DriverContext& context,
                                               const vnl::plist::Dict& modelDictionary)
    : VNL_DriverModelData(context, modelDictionary) {
    // A missing or non-array keyset list is logged and no keysets are read. EnsureDefaultKeyset
    // then runs in both branches.
    if (const auto* keysets = modelDictionary.array(vnl::common::VNL_Key_Keysets)) {
        CreateKeysetsFromArchive(*keysets);
    } else {
        vnl::log::error("Tessel_DriverModelData: the stored model has no keyset list");
    }
    EnsureDefaultKeyset();
}

std::unique_ptr<Tessel_DriverModelData> Tessel_DriverModelData::MakeModelData(
    DriverContext& context, const std::optional<vnl::plist::Value>& storedModel) {
    // An absent value and a value that is not a dictionary both fall back to the default model;
    // only the log level differs, info for absent and error for the wrong type.
    if (!storedModel) {
        vnl::log::info("Tessel_DriverModelData: no stored model; the default model is used");
        return std::make_unique<Tessel_DriverModelData>(context);
    }
    if (const vnl::plist::Dict* dictionary = storedModel->dict()) {
        return std::make_unique<Tessel_DriverModelData>(context, *dictionary);
    }
    vnl::log::error(
        "Tessel_DriverModelData: the stored model is not a dictionary; the default "
        "model is used");
    return std::make_unique<Tessel_DriverModelData>(context);
}

std::unique_ptr<VNL_DriverKeyset> Tessel_DriverModelData::CreateKeysetFromArchive(
    const vnl::plist::Dict& keysetDictionary) {
    return std::make_unique<Tessel_DriverKeyset>(this, keysetDictionary);
}

std::unique_ptr<VNL_DriverKeyset> Tessel_DriverModelData::CreateDefaultKeyset() {
    return std::make_unique<Tessel_DriverKeyset>(this);
}

Tessel_DriverKeyset* Tessel_DriverModelData::SelectedProductKeyset() const {
    return dynamic_cast<Tessel_DriverKeyset*>(SelectedKeyset());
}

Tessel_DriverKeyset* Tessel_DriverModelData::ProductKeysetForChange(std::uint32_t index,
                                                                    const char* what) const {
    // The result of KeysetAt is cast, so a null keyset and one that is not a product keyset are
    // refused alike. The log line, limited by VNL_LOG_LIMITED, gives the index and the keyset
    // count.
    auto* keyset = dynamic_cast<Tessel_DriverKeyset*>(KeysetAt(index));
    if (!keyset) {
        VNL_LOG_LIMITED(LOG_ERR, "Tessel_DriverModelData: refused %s for keyset %u (there are %u)",
                        what, index, NumKeysets());
    }
    return keyset;
}

void Tessel_DriverModelData::CheckForExternalStateUpdates(const std::uint8_t* bytes,
                                                          std::uint32_t length) {
    if (!bytes || length == 0) {
        return;
    }
    // Only system exclusive messages go to the base class check, while every non-empty message is
    // checked for a main unit page change, so a SysEx message gets both checks.
    if (bytes[0] == kSysExStart) {
        VNL_DriverModelData::CheckForExternalStateUpdates(bytes, length);
    }
    if (Tessel_DriverKeyset* keyset = SelectedProductKeyset()) {
        keyset->CheckForExternalMainUnitPageChange(bytes, length);
    }
}

// Switch-state messages skip the base class check and go only to the selected product keyset: page
// change first, then trackball colour.
void Tessel_DriverModelData::CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                                                std::uint32_t length) {
    if (Tessel_DriverKeyset* keyset = SelectedProductKeyset()) {
        keyset->CheckForExternalMainUnitPageChange(bytes, length);
        keyset->CheckForTrackballColorChange(bytes, length);
    }
}

// With no product keyset selected, the getters give 0, which a caller cannot tell from a real bank
// 0.
std::uint32_t Tessel_DriverModelData::TesselKyBank() const {
    const Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset ? keyset->TesselKyBank() : 0;
}

std::uint32_t Tessel_DriverModelData::TesselKyParamBank() const {
    const Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset ? keyset->TesselKyParamBank() : 0;
}

std::uint32_t Tessel_DriverModelData::TesselKyActionBank() const {
    const Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset ? keyset->TesselKyActionBank() : 0;
}

bool Tessel_DriverModelData::SetTesselKyBank(std::uint32_t bank) {
    Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset && keyset->SetTesselKyBank(bank);
}

bool Tessel_DriverModelData::SetTesselKyParamBank(std::uint32_t bank) {
    Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset && keyset->SetTesselKyParamBank(bank);
}

bool Tessel_DriverModelData::SetTesselKyActionBank(std::uint32_t bank) {
    Tessel_DriverKeyset* keyset = SelectedProductKeyset();
    return keyset && keyset->SetTesselKyActionBank(bank);
}

// True means only that the keyset exists; no result of the keyset call is looked at.
bool Tessel_DriverModelData::SetReverseRandBButtonsForKeysetAt(std::uint32_t index, bool reversed) {
    Tessel_DriverKeyset* keyset = ProductKeysetForChange(index, "reversed R and B buttons");
    if (keyset) {
        keyset->ReverseRandBButtons(reversed);
    }
    return keyset != nullptr;
}

bool Tessel_DriverModelData::SetEthernetPortForKeysetAt(std::uint32_t index, std::int32_t port) {
    Tessel_DriverKeyset* keyset = ProductKeysetForChange(index, "an Ethernet port");
    if (keyset) {
        keyset->SetEthernetPort(port);
    }
    return keyset != nullptr;
}
