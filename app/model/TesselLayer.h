#pragma once
// The product layer: 31 data groups and 5 display groups built from the Tessel
// layout tables, the control factory by type code, the emulation tables, and
// the 24-channel unit's button groups of LCD buttons (data group 24).

#include "VNLCommon/ControlGroups.h"
#include "app/model/TesselKyButtonGroups.h"
#include "app/model/VNLLayer.h"

namespace vnl::app {

class TesselLayer final : public VNLLayer {
  public:
    static constexpr std::int64_t kNumGroups = common::kControlGroupCount;
    static constexpr std::int64_t kNumDisplayGroups = common::kDisplayGroupCount;
    static constexpr std::int64_t kMaxControlsPerGroup = common::kMaxPerGroup;

    // A fresh layer with every control of the tables.
    TesselLayer(VNLModelData* owner, std::int64_t index, VNLKeyset* keyset);
    TesselLayer(const VNLArchiveReader& archive, VNLModelData* owner, std::int64_t index,
                VNLKeyset* keyset);

    // Also takes over the other layer's button groups and memberships.
    void copyFromLayerWithoutEmulation(const VNLLayer& other) override;
    // Adds "VNLKyButtonGroups" and "VNLKyGroupAssigns".
    void writeTo(plist::Dict& dict) const override;

    std::span<const VNLLayoutEntry> controlInitDataForGroupID(std::int64_t group) const override;
    std::span<const VNLLayoutEntry> displayInitDataForGroupID(std::int64_t group) const override;
    std::int64_t numGroups() const override { return kNumGroups; }
    std::int64_t numDisplayGroups() const override { return kNumDisplayGroups; }
    std::int64_t maxControlsPerGroup() const override { return kMaxControlsPerGroup; }
    std::int64_t maxDisplaysPerGroup() const override { return kMaxControlsPerGroup; }
    std::int64_t minControlsPerGroup() const override { return 2; }
    std::int64_t minDisplaysPerGroup() const override { return 1; }
    std::unique_ptr<VNLControl> controlFromType(std::int64_t type, std::string name,
                                                const VNLControlPlace& place) const override;
    std::unique_ptr<VNLControl> createControlFromArchive(const VNLArchiveReader& archive,
                                                         std::int64_t group,
                                                         std::int64_t index) override;
    std::unique_ptr<VNLAction> createEmulatedActionForControl(VNLControl& control) const override;
    std::unique_ptr<VNLAction> createEmulatedActionForDisplay(VNLControl& display) const override;

    // The 24-channel unit's button groups of this layer.
    TesselKyButtonGroups& buttonGroups() { return buttonGroups_; }
    const TesselKyButtonGroups& buttonGroups() const { return buttonGroups_; }

  private:
    TesselKyButtonGroups buttonGroups_{*this};
};

}  // namespace vnl::app
