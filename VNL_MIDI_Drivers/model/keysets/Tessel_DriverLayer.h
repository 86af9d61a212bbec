#pragma once
// The layer of this product line: 31 control groups and 5 display groups of at
// most 240 entries each, with their default controls in two constant init
// tables. It refreshes the banked groups of the 24-channel unit and of the
// channel-strip units only for the bank in view, and keeps the 24-channel
// unit's button groups, in which at most one LCD button is selected at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"

class VNL_Driver_MultiColorButtonControl;

class Tessel_DriverLayer : public VNL_DriverLayer {
  public:
    static constexpr std::uint32_t kNumGroups = vnl::common::kControlGroupCount;
    static constexpr std::uint32_t kNumDisplayGroups = vnl::common::kDisplayGroupCount;
    static constexpr std::uint32_t kMaxPerGroup = vnl::common::kMaxPerGroup;
    static constexpr std::uint32_t kNoSelection = 0xFFFFFFFF;

    using GroupRows = std::array<VNL_DriverControlInitData, kMaxPerGroup>;
    static const std::array<GroupRows, kNumGroups> sTesselControlInitData;
    static const std::array<GroupRows, kNumDisplayGroups> sTesselDisplayInitData;

    // Every group from the init tables.
    Tessel_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                       std::uint32_t layerIndex);
    // The groups stored in the dictionary, completed from the init tables, and
    // the stored button groups of the 24-channel unit ("VNLKyButtonGroups").
    Tessel_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                       const vnl::plist::Dict& layerDictionary, std::uint32_t layerIndex);

    const VNL_DriverControlInitData* ControlInitDataForGroup(std::uint32_t group) override;
    const VNL_DriverControlInitData* DisplayInitDataForGroup(std::uint32_t group) override;
    std::uint32_t NumGroups() override { return kNumGroups; }
    std::uint32_t MaxControlsPerGroup() override { return kMaxPerGroup; }
    std::uint32_t NumDisplayGroups() override { return kNumDisplayGroups; }
    std::uint32_t MaxDisplaysPerGroup() override { return kMaxPerGroup; }
    // Banked groups refresh only the controls in view.
    void UpdateControlsInGroup(std::uint32_t group) override;
    void UpdateDisplaysInGroup(std::uint32_t group) override;

    // Replaces the button groups from a list of button-group dictionaries.
    virtual void CreateTesselKyGroupsFromArchive(const vnl::plist::Array& array);
    virtual void DeleteAllTesselKyGroups();
    virtual void DebugDisplayGroupAssignments();

    // Replaces the button groups and tells every LCD button its group.
    void UpdateTesselKyGroupsFromArchive(const vnl::plist::Array& array);
    // Makes button the selected member of its group; the previous one is
    // deselected.
    void SetTesselKyGroupSelection(VNL_Driver_MultiColorButtonControl* button, std::uint32_t group);

    const std::vector<std::vector<std::uint32_t>>& ButtonGroups() const { return buttonGroups_; }
    const std::vector<std::uint32_t>& GroupSelections() const { return groupSelections_; }

  private:
    void ActivateControls(std::uint32_t group, std::uint32_t first, std::uint32_t count);

    std::vector<std::vector<std::uint32_t>> buttonGroups_;
    std::vector<std::uint32_t> groupSelections_;
};
