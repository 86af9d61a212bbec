#pragma once
// The product model: Tessel keysets, the hardware finish and the stand-alone
// flags of the expansion units.

#include "app/model/TesselKeyset.h"
#include "app/model/VNLModelData.h"

namespace vnl::app {

class TesselModelData final : public VNLModelData {
  public:
    static constexpr int kClassVersion = 1;
    static constexpr std::int64_t kDarkFinish = 0;
    static constexpr std::int64_t kSilverFinish = 1;

    // A fresh model holding one default keyset.
    TesselModelData();
    // A model from a model-data dictionary; without readable keysets the
    // default keyset stays.
    explicit TesselModelData(const VNLArchiveReader& archive);

    void writeTo(plist::Dict& dict) const override;

    std::unique_ptr<VNLKeyset> createKeysetFromArchive(const VNLArchiveReader& archive) override;
    std::unique_ptr<VNLKeyset> createKeysetWithName(std::optional<std::string> name,
                                                    std::uint32_t signature) override;
    std::unique_ptr<VNLKeyset> createKeysetWithName(std::optional<std::string> name,
                                                    std::uint32_t signature,
                                                    std::optional<std::string> bundleID) override;
    // Four default layers with the other keyset's identity and settings (icon,
    // target identifier, emulation, relay, R/B reversal); lock and
    // assignments are not taken over.
    std::unique_ptr<VNLKeyset> createKeysetWithPropertiesOfKeyset(const VNLKeyset& keyset) override;

    std::int64_t hardwareStyle() const { return hardwareStyle_; }
    void setHardwareStyle(std::int64_t style) { hardwareStyle_ = style; }
    bool standaloneKD() const { return standaloneKD_; }
    void setStandaloneKD(bool on) { standaloneKD_ = on; }
    bool standaloneKDW() const { return standaloneKDW_; }
    void setStandaloneKDW(bool on) { standaloneKDW_ = on; }
    bool standaloneKDW2() const { return standaloneKDW2_; }
    void setStandaloneKDW2(bool on) { standaloneKDW2_ = on; }
    bool standaloneKy() const { return standaloneKy_; }
    void setStandaloneKy(bool on) { standaloneKy_ = on; }
    bool standaloneZR() const { return standaloneZR_; }
    void setStandaloneZR(bool on) { standaloneZR_ = on; }

    // The selected keyset as the product keyset (nullptr without one).
    TesselKeyset* selectedTesselKeyset() const;
    // The selected layer as the product layer (nullptr without a keyset):
    // the layer whose button groups the 24-channel unit's window edits.
    TesselLayer* selectedTesselLayer() const;

  private:
    std::int64_t hardwareStyle_ = kDarkFinish;
    bool standaloneKD_ = false;
    bool standaloneKDW_ = false;
    bool standaloneKDW2_ = false;
    bool standaloneKy_ = false;
    bool standaloneZR_ = false;
};

}  // namespace vnl::app
