/*
 * The product keyset. Every constructor first creates numberOfLayers() Tessel layers. The archive
 * constructor then reads the archive and the R/B reversal flag. writeTo adds that flag after the
 * base keys. copyWithoutEmulation builds a keyset with the same name, signature and bundle
 * identifier, then copies into it through the base class plus the flag.
 */
#include "app/model/TesselKeyset.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {
namespace {
constexpr std::uint32_t kDefaultSignature = 0x2D2D2D2D;  // "----"
}  // namespace

TesselKeyset::TesselKeyset(VNLModelData* owner)
    : TesselKeyset(std::string("Default"), kDefaultSignature, std::string(), owner) {}

TesselKeyset::TesselKeyset(std::optional<std::string> name, std::uint32_t signature,
                           VNLModelData* owner)
    : TesselKeyset(std::move(name), signature, std::string(), owner) {}

TesselKeyset::TesselKeyset(std::optional<std::string> name, std::uint32_t signature,
                           std::optional<std::string> bundleID, VNLModelData* owner)
    : VNLKeyset(std::move(name), signature, std::move(bundleID), owner) {
    // The layers are created in the body, once the VNLKeyset part exists, because they are built
    // with this keyset as their parent.
    createLayers();
}

TesselKeyset::TesselKeyset(const VNLArchiveReader& archive, VNLModelData* owner)
    : VNLKeyset(archive, owner) {
    // Fresh layers are made first, then the archive is read into the keyset, then the flag is
    // read.
    createLayers();
    readArchive(archive);
    reverseRBButtons_ =
        archive.flag(VNL_Key_ReverseRBButtons, VNLArchiveReader::Need::Required).value_or(false);
}

void TesselKeyset::createLayers() {
    // Clearing first makes a repeated call replace the layers rather than add to them.
    layers_.clear();
    for (std::int64_t index = 0; index < numberOfLayers(); ++index) {
        layers_.push_back(std::make_unique<TesselLayer>(owner(), index, this));
    }
}

std::unique_ptr<VNLLayer> TesselKeyset::createLayerFromArchive(const VNLArchiveReader& archive,
                                                               std::int64_t index) {
    return std::make_unique<TesselLayer>(archive, owner(), index, this);
}

void TesselKeyset::writeTo(plist::Dict& dict) const {
    VNLKeyset::writeTo(dict);
    // The flag is stored as the integer 0 or 1, not as a boolean.
    put(dict, VNL_Key_ReverseRBButtons, plist::Value(std::int64_t{reverseRBButtons_ ? 1 : 0}));
}

std::unique_ptr<VNLKeyset> TesselKeyset::copyWithoutEmulation() const {
    auto copy = std::make_unique<TesselKeyset>(name(), signature(), bundleID(), owner());
    copyToWithoutEmulation(*copy);
    return copy;
}

bool TesselKeyset::copyToWithoutEmulation(VNLKeyset& other) const {
    VNLKeyset::copyToWithoutEmulation(other);
    // The flag is copied only when the target is a TesselKeyset; any other target gets just the
    // base copy, and true is returned either way.
    if (auto* product = dynamic_cast<TesselKeyset*>(&other)) {
        product->reverseRBButtons_ = reverseRBButtons_;
    }
    return true;
}

}  // namespace vnl::app
