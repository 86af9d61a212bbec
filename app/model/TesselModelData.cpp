/*
 * Holds the product's model: the base model data plus five stand-alone flags and a hardware
 * finish, and it reads and writes them through the model-data dictionary. The base class builds
 * keysets through the factory overrides here, which always produce TesselKeyset objects owned by
 * this model. Flags are stored in the dictionary as integers 1 or 0. The selection accessors
 * narrow the base class's selected keyset and layer to the product types.
 */
#include "app/model/TesselModelData.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {
namespace {
using Need = VNLArchiveReader::Need;

// Flags are written as integer 0 or 1 rather than as a boolean value; reading them back goes
// through archive.flag.
plist::Value flagValue(bool on) {
    return plist::Value(std::int64_t{on ? 1 : 0});
}
}  // namespace

// The default keyset is appended only after setDefaultModelData(this) has run, and it is given
// this model as its owner.
TesselModelData::TesselModelData() {
    setDefaultModelData(this);
    keysets_.push_back(std::make_unique<TesselKeyset>(this));
}

// Delegating to the default constructor means one default keyset exists before readArchive loads
// the stored state. setDefaultModelData is called again after reading. Through value_or, each
// product field keeps its default when its key is absent or unreadable.
TesselModelData::TesselModelData(const VNLArchiveReader& archive) : TesselModelData() {
    readArchive(archive);
    setDefaultModelData(this);
    standaloneKD_ = archive.flag(VNL_Key_StandaloneKD, Need::Required).value_or(standaloneKD_);
    standaloneKDW_ = archive.flag(VNL_Key_StandaloneKDW, Need::Required).value_or(standaloneKDW_);
    standaloneKDW2_ =
        archive.flag(VNL_Key_StandaloneKDW2, Need::Required).value_or(standaloneKDW2_);
    standaloneKy_ = archive.flag(VNL_Key_StandaloneKy, Need::Required).value_or(standaloneKy_);
    standaloneZR_ = archive.flag(VNL_Key_StandaloneZR, Need::Required).value_or(standaloneZR_);
    hardwareStyle_ = archive.int64(VNL_Key_HardwareStyle, Need::Required).value_or(hardwareStyle_);
}

// The base class writes its part first; the product's six keys are then added to the same
// dictionary.
void TesselModelData::writeTo(plist::Dict& dict) const {
    VNLModelData::writeTo(dict);
    put(dict, VNL_Key_StandaloneKD, flagValue(standaloneKD_));
    put(dict, VNL_Key_StandaloneKDW, flagValue(standaloneKDW_));
    put(dict, VNL_Key_StandaloneKDW2, flagValue(standaloneKDW2_));
    put(dict, VNL_Key_StandaloneKy, flagValue(standaloneKy_));
    put(dict, VNL_Key_StandaloneZR, flagValue(standaloneZR_));
    put(dict, VNL_Key_HardwareStyle, plist::Value(hardwareStyle_));
}

std::unique_ptr<VNLKeyset> TesselModelData::createKeysetFromArchive(
    const VNLArchiveReader& archive) {
    return std::make_unique<TesselKeyset>(archive, this);
}

std::unique_ptr<VNLKeyset> TesselModelData::createKeysetWithName(std::optional<std::string> name,
                                                                 std::uint32_t signature) {
    return std::make_unique<TesselKeyset>(std::move(name), signature, this);
}

std::unique_ptr<VNLKeyset> TesselModelData::createKeysetWithName(
    std::optional<std::string> name, std::uint32_t signature, std::optional<std::string> bundleID) {
    return std::make_unique<TesselKeyset>(std::move(name), signature, std::move(bundleID), this);
}

// Copies identity and settings from any VNLKeyset. The R/B reversal is copied only when the source
// is also a TesselKeyset; otherwise the new keyset keeps its own default.
std::unique_ptr<VNLKeyset> TesselModelData::createKeysetWithPropertiesOfKeyset(
    const VNLKeyset& keyset) {
    auto made = std::make_unique<TesselKeyset>(keyset.name(), keyset.signature(), this);
    made->setBundleID(keyset.bundleID());
    made->setTargetID(keyset.targetID());
    made->setIcon(keyset.icon());
    made->setEmulationMode(keyset.emulationMode());
    made->setOneTouchRecord(keyset.oneTouchRecord());
    made->setConnectViaEthernet(keyset.connectViaEthernet());
    made->setEthernetPort(keyset.ethernetPort());
    if (const auto* product = dynamic_cast<const TesselKeyset*>(&keyset)) {
        made->setReverseRBButtons(product->reverseRBButtons());
    }
    return made;
}

// ---- The selection as the product's ---------------------------------------------

TesselKeyset* TesselModelData::selectedTesselKeyset() const {
    // dynamic_cast yields nullptr both when nothing is selected and when the selection is not a
    // TesselKeyset.
    return dynamic_cast<TesselKeyset*>(selectedKeyset());
}

TesselLayer* TesselModelData::selectedTesselLayer() const {
    return dynamic_cast<TesselLayer*>(selectedLayer());
}

}  // namespace vnl::app
