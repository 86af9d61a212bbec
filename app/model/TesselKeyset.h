#pragma once
// The product keyset: four Tessel layers and the R/B reversal flag.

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

  private:
    bool reverseRBButtons_ = false;
};

}  // namespace vnl::app
