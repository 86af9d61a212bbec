#pragma once
// The product keyset: four Tessel layers, the R/B reversal flag, and the
// 24-channel unit's button-group operations, which act on the layer being
// edited (the model's selected layer).

#include "app/model/TesselLayer.h"
#include "app/model/VNLKeyset.h"

namespace vnl::app {

class TesselKeyset final : public VNLKeyset {
  public:
    // "Default", signature "----", empty bundle identifier.
    explicit TesselKeyset(VNLModelData* owner);
    TesselKeyset(std::optional<std::string> name, std::uint32_t signature, VNLModelData* owner);
    TesselKeyset(std::optional<std::string> name, std::uint32_t signature,
                 std::optional<std::string> bundleID, VNLModelData* owner);
    TesselKeyset(const VNLArchiveReader& archive, VNLModelData* owner);

    void writeTo(plist::Dict& dict) const override;
    std::unique_ptr<VNLKeyset> copyWithoutEmulation() const override;
    bool copyToWithoutEmulation(VNLKeyset& other) const override;
    void createLayers() override;
    std::unique_ptr<VNLLayer> createLayerFromArchive(const VNLArchiveReader& archive,
                                                     std::int64_t index) override;

    // The R buttons (data group 9) and B buttons (data group 10) are swapped
    // on the hardware.
    bool reverseRBButtons() const { return reverseRBButtons_; }
    void setReverseRBButtons(bool reversed) { reverseRBButtons_ = reversed; }

    // The layer whose button groups the forwarders below edit: the model's
    // selected layer (layer 0 without a model).
    TesselLayer* editedLayer() const;

    bool createTesselKyGroupNamed(std::string name);
    std::string nameOfGroupWithID(std::int64_t group) const;
    std::int64_t numTesselKyGroups() const;
    void addButtonID(std::int64_t button, std::int64_t group);
    void deleteButtonID(std::int64_t button, std::int64_t group);
    std::optional<std::int64_t> buttonIDBelongsToTesselKyGroup(std::int64_t button) const;
    void deleteTesselKyGroup(std::int64_t group);
    const TesselKyButtonGroup* tesselKyGroupWithID(std::int64_t group) const;
    std::int64_t tesselKyGroupForButtonWithID(std::int64_t button) const;
    std::int64_t nextAvailableTesselKyGroupColor();
    void putBackTesselKyGroupColor(std::int64_t slot);
    std::int64_t colorForTesselKyGroupWithID(std::int64_t group) const;
    std::int64_t colorForTesselKyGroup(const TesselKyButtonGroup& group) const;
    // What the driver is sent as the 24-channel unit's groups.
    plist::Array tesselKyGroups() const;

  private:
    bool reverseRBButtons_ = false;
};

}  // namespace vnl::app
