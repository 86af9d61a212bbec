#include "app/model/TesselKeyset.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLModelData.h"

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
    createLayers();
}

TesselKeyset::TesselKeyset(const VNLArchiveReader& archive, VNLModelData* owner)
    : VNLKeyset(archive, owner) {
    createLayers();
    readArchive(archive);
    reverseRBButtons_ =
        archive.flag(VNL_Key_ReverseRBButtons, VNLArchiveReader::Need::Required).value_or(false);
}

void TesselKeyset::createLayers() {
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
    put(dict, VNL_Key_ReverseRBButtons, plist::Value(std::int64_t{reverseRBButtons_ ? 1 : 0}));
}

std::unique_ptr<VNLKeyset> TesselKeyset::copyWithoutEmulation() const {
    auto copy = std::make_unique<TesselKeyset>(name(), signature(), bundleID(), owner());
    copyToWithoutEmulation(*copy);
    return copy;
}

bool TesselKeyset::copyToWithoutEmulation(VNLKeyset& other) const {
    VNLKeyset::copyToWithoutEmulation(other);
    if (auto* product = dynamic_cast<TesselKeyset*>(&other)) {
        product->reverseRBButtons_ = reverseRBButtons_;
    }
    return true;
}

// ---- 24-channel unit button groups of the edited layer -------------------------

TesselLayer* TesselKeyset::editedLayer() const {
    const std::int64_t index = owner() ? owner()->selectedLayerIndex() : 0;
    return dynamic_cast<TesselLayer*>(layerAtIndex(index));
}

bool TesselKeyset::createTesselKyGroupNamed(std::string name) {
    TesselLayer* layer = editedLayer();
    return layer && layer->createTesselKyGroupNamed(std::move(name));
}

std::string TesselKeyset::nameOfGroupWithID(std::int64_t group) const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->nameOfGroupWithID(group) : "Unknown!";
}

std::int64_t TesselKeyset::numTesselKyGroups() const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->numTesselKyGroups() : 0;
}

void TesselKeyset::addButtonID(std::int64_t button, std::int64_t group) {
    if (TesselLayer* layer = editedLayer())
        layer->addButtonID(button, group);
}

void TesselKeyset::deleteButtonID(std::int64_t button, std::int64_t group) {
    if (TesselLayer* layer = editedLayer())
        layer->deleteButtonID(button, group);
}

std::optional<std::int64_t> TesselKeyset::buttonIDBelongsToTesselKyGroup(
    std::int64_t button) const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->buttonIDBelongsToTesselKyGroup(button) : std::nullopt;
}

void TesselKeyset::deleteTesselKyGroup(std::int64_t group) {
    if (TesselLayer* layer = editedLayer())
        layer->deleteTesselKyGroup(group);
}

const TesselKyButtonGroup* TesselKeyset::tesselKyGroupWithID(std::int64_t group) const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->tesselKyGroupWithID(group) : nullptr;
}

std::int64_t TesselKeyset::tesselKyGroupForButtonWithID(std::int64_t button) const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->tesselKyGroupForButtonWithID(button) : -1;
}

std::int64_t TesselKeyset::nextAvailableTesselKyGroupColor() {
    TesselLayer* layer = editedLayer();
    return layer ? layer->nextAvailableTesselKyGroupColor() : -1;
}

void TesselKeyset::putBackTesselKyGroupColor(std::int64_t slot) {
    if (TesselLayer* layer = editedLayer())
        layer->putBackTesselKyGroupColor(slot);
}

std::int64_t TesselKeyset::colorForTesselKyGroupWithID(std::int64_t group) const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->colorForTesselKyGroupWithID(group) : 0;
}

std::int64_t TesselKeyset::colorForTesselKyGroup(const TesselKyButtonGroup& group) const {
    return TesselLayer::colorForTesselKyGroup(group);
}

plist::Array TesselKeyset::tesselKyGroups() const {
    const TesselLayer* layer = editedLayer();
    return layer ? layer->tesselKyGroupsArchive() : plist::Array{};
}

}  // namespace vnl::app
