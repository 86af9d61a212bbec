#pragma once
// The product layer: 31 data groups and 5 display groups built from the Tessel
// layout tables, the control factory by type code, the emulation tables, and
// the 24-channel unit's button groups of LCD buttons (data group 24).
//
// A button group's index is its position in the list. Deleting a group moves
// the later groups down, and their members' assignments and controls are
// renumbered with them, so no button is ever left in a group that no longer
// exists.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "app/model/VNLLayer.h"

namespace vnl::app {

// One 24-channel unit button group: its name, its members (the decimal index
// of each LCD button in data group 24, in the order they joined) and its
// colour slot 0 to 7 as decimal text.
struct TesselKyButtonGroup {
    std::optional<std::string> name;
    std::vector<std::string> members;
    std::string colorSlot;
    bool operator==(const TesselKyButtonGroup&) const = default;
};

class TesselLayer final : public VNLLayer {
  public:
    static constexpr std::int64_t kNumGroups = common::kControlGroupCount;
    static constexpr std::int64_t kNumDisplayGroups = common::kDisplayGroupCount;
    static constexpr std::int64_t kMaxControlsPerGroup = common::kMaxPerGroup;
    static constexpr std::int64_t kLCDButtonGroup =
        common::Index(common::ControlGroup::KyLCDButtons);
    static constexpr std::size_t kMaxTesselKyGroups = 8;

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

    // ---- 24-channel unit button groups (buttons are indices in group 24) ----
    // Appends a group with the next free colour slot; false when 8 exist.
    bool createTesselKyGroupNamed(std::string name);
    // The group's name, or "Unknown!" where there is no such group.
    std::string nameOfGroupWithID(std::int64_t group) const;
    std::int64_t numTesselKyGroups() const;
    // Moves the button into the group (out of any other), latches it.
    void addButtonID(std::int64_t button, std::int64_t group);
    // Takes the button out of the group; a group left empty is deleted.
    void deleteButtonID(std::int64_t button, std::int64_t group);
    // The button's group, when it has one.
    std::optional<std::int64_t> buttonIDBelongsToTesselKyGroup(std::int64_t button) const;
    void deleteTesselKyGroup(std::int64_t group);
    const TesselKyButtonGroup* tesselKyGroupWithID(std::int64_t group) const;
    // The button's group, or -1.
    std::int64_t tesselKyGroupForButtonWithID(std::int64_t button) const;
    // The lowest free colour slot, now taken; -1 when all eight are in use.
    std::int64_t nextAvailableTesselKyGroupColor();
    void putBackTesselKyGroupColor(std::int64_t slot);
    std::int64_t colorForTesselKyGroupWithID(std::int64_t group) const;
    static std::int64_t colorForTesselKyGroup(const TesselKyButtonGroup& group);

    const std::vector<TesselKyButtonGroup>& tesselKyGroups() const { return tesselKyGroups_; }
    const std::map<std::string, std::string>& tesselKyGroupAssignments() const {
        return tesselKyGroupAssignments_;
    }
    const std::array<bool, 8>& tesselKyAvailableGroupColors() const { return groupColorsInUse_; }
    // The button groups whole: records, assignments and colour slots in use
    // (the buttons' own memberships are kept by their controls).
    struct ButtonGroupRecords {
        std::vector<TesselKyButtonGroup> groups;
        std::map<std::string, std::string> assignments;
        std::array<bool, kMaxTesselKyGroups> colorsInUse{};
        bool operator==(const ButtonGroupRecords&) const = default;
    };
    ButtonGroupRecords buttonGroupRecords() const;
    void restoreButtonGroupRecords(ButtonGroupRecords records);
    // The button groups as "VNLKyButtonGroups" holds them (also what the
    // driver is sent when they change).
    plist::Array tesselKyGroupsArchive() const;

  private:
    void readButtonGroups(const VNLArchiveReader& archive);
    void readAssignments(const VNLArchiveReader& archive);
    VNLControl* lcdButton(std::int64_t button) const;
    bool isLCDButton(std::int64_t button) const { return lcdButton(button) != nullptr; }
    void setMembership(const std::string& member, std::int64_t group);
    void clearMembership(const std::string& member, std::int64_t group);
    void removeGroupAt(std::size_t group);

    std::array<bool, 8> groupColorsInUse_{};
    std::vector<TesselKyButtonGroup> tesselKyGroups_;
    std::map<std::string, std::string> tesselKyGroupAssignments_;
};

}  // namespace vnl::app
