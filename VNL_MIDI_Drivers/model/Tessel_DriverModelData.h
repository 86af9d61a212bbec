#pragma once
// The model of this product line: it builds product keysets, forwards the
// 24-channel unit's banks and the per-keyset product settings to them, and
// looks at the unit messages hosts write for page and trackball changes.

#include <cstdint>
#include <memory>
#include <optional>

#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

class Tessel_DriverKeyset;

class Tessel_DriverModelData : public VNL_DriverModelData {
  public:
    // One default keyset.
    explicit Tessel_DriverModelData(DriverContext& context);
    // The owner keyset and the keysets of "VNLKeysets"; the default keyset
    // when none can be read.
    Tessel_DriverModelData(DriverContext& context, const vnl::plist::Dict& modelDictionary);

    // The model from the stored "VNLModelData" value: the default model when
    // there is none or it is not a dictionary (logged).
    static std::unique_ptr<Tessel_DriverModelData> MakeModelData(
        DriverContext& context, const std::optional<vnl::plist::Value>& storedModel);

    std::unique_ptr<VNL_DriverKeyset> CreateKeysetFromArchive(
        const vnl::plist::Dict& keysetDictionary) override;
    void CheckForExternalStateUpdates(const std::uint8_t* bytes, std::uint32_t length) override;
    void CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                            std::uint32_t length) override;

    // Forwarded to the selected keyset (0 / nothing when it is no product keyset).
    std::uint32_t TesselKyBank() const;
    std::uint32_t TesselKyParamBank() const;
    std::uint32_t TesselKyActionBank() const;
    bool SetTesselKyBank(std::uint32_t bank);
    bool SetTesselKyParamBank(std::uint32_t bank);
    bool SetTesselKyActionBank(std::uint32_t bank);

    // Per-keyset settings; a keyset that does not exist is refused (logged).
    bool SetReverseRandBButtonsForKeysetAt(std::uint32_t index, bool reversed);
    bool SetEthernetPortForKeysetAt(std::uint32_t index, std::int32_t port);

  protected:
    std::unique_ptr<VNL_DriverKeyset> CreateDefaultKeyset() override;

  private:
    Tessel_DriverKeyset* SelectedProductKeyset() const;
    Tessel_DriverKeyset* ProductKeysetForChange(std::uint32_t index, const char* what) const;
};
