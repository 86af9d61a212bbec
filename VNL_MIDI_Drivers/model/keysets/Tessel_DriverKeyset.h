#pragma once
// The keyset of this product line: four product layers, the reversed R and B
// buttons, the main unit's current page, the trackballs' lamps, and the
// 24-channel unit's three bank selections with the lights and displays that
// follow them.

#include <cstdint>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

class VNL_Driver_MultiColorButtonControl;

class Tessel_DriverKeyset : public VNL_DriverKeyset {
  public:
    static constexpr std::uint32_t kMainUnitPages = 8;
    static constexpr std::uint32_t kTesselKyBanks = 10;
    static constexpr std::uint32_t kTesselKyParameterBanks = 8;
    static constexpr std::uint32_t kTesselKyActionBanks = 5;

    // The default keyset with layers from the init tables.
    explicit Tessel_DriverKeyset(VNL_DriverModelData* model);
    // Layers from "VNLLayers" when it holds exactly four, else default layers.
    Tessel_DriverKeyset(VNL_DriverModelData* model, const vnl::plist::Dict& keysetDictionary);
    Tessel_DriverKeyset(VNL_DriverModelData* model, std::string_view name, std::uint32_t signature,
                        std::string_view bundleIdentifier);

    // The framework activation, then the trackballs' lamps.
    void Activate() override;
    void CreateLayers() override;
    void CreateLayersFromArchive(const vnl::plist::Array& layers) override;

    // A page report of the main unit (BF 12 2n, or its system-exclusive form).
    virtual void CheckForExternalMainUnitPageChange(const std::uint8_t* bytes,
                                                    std::uint32_t length);
    virtual void UpdateTesselKyLCDButtonsAndDisplays();

    void UpdateTrackballs();
    void SetCurrentMainUnitPage(std::uint32_t page);
    std::uint32_t CurrentMainUnitPage() const { return mainUnitPage_; }
    // A trackball colour or brightness message a host sent to the unit.
    void CheckForTrackballColorChange(const std::uint8_t* bytes, std::uint32_t length);
    void ReverseRandBButtons(bool reversed);
    bool RandBButtonsAreReversed() const { return reversedRandB_; }

    // Each refuses (and logs) a bank past the last; false then.
    bool SetTesselKyBank(std::uint32_t bank);
    bool SetTesselKyParamBank(std::uint32_t bank);
    bool SetTesselKyActionBank(std::uint32_t bank);
    std::uint32_t TesselKyBank() const { return bank_; }
    std::uint32_t TesselKyParamBank() const { return parameterBank_; }
    std::uint32_t TesselKyActionBank() const { return actionBank_; }

    // The selected layer's button groups.
    void UpdateTesselKyGroupsFromArchive(const vnl::plist::Array& array);
    void SetTesselKyGroupSelection(VNL_Driver_MultiColorButtonControl* button, std::uint32_t group);

  private:
    void ReadProductKeys(const vnl::plist::Dict& keysetDictionary);
    // Light of the previous selection off, of the new one on.
    void MoveBankLight(vnl::common::ControlGroup group, std::uint32_t previous,
                       std::uint32_t current);
    void RedrawTesselKyLines();

    std::uint32_t mainUnitPage_ = 0;
    bool reversedRandB_ = false;
    std::uint32_t bank_ = 0;
    std::uint32_t parameterBank_ = 0;
    std::uint32_t actionBank_ = 0;
};
