#pragma once
// One complete set of controls: every control of every data group and every
// display of every display group of the hardware, built from the product's
// layout tables. A keyset has four layers.
//
// VNLLayer holds the generic algorithms (building, reading, repairing,
// copying, addressing); the product layer answers the hooks (group counts,
// layout tables, control factory, emulation tables). The product layer builds
// its controls in its own constructors, where its hooks are in place.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/model/VNLAction.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLControl.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLKeyset;
class VNLModelData;

// One entry of a layout table: a control's built-in name and type code.
struct VNLLayoutEntry {
    std::string name;
    std::int64_t type = 0;
};

class VNLLayer {
  public:
    using Group = std::vector<std::unique_ptr<VNLControl>>;

    virtual ~VNLLayer();
    VNLLayer(const VNLLayer&) = delete;
    VNLLayer& operator=(const VNLLayer&) = delete;

    VNLModelData* owner() const { return owner_; }
    VNLKeyset* keyset() const { return keyset_; }
    std::int64_t index() const { return index_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Group>& displayGroups() const { return displayGroups_; }

    // The group is clamped to the layer's groups; an index outside the group
    // means its first control. nullptr only for a layer without controls.
    VNLControl* controlForGroup(std::int64_t group, std::int64_t index) const;
    VNLControl* displayControlForGroup(std::int64_t group, std::int64_t index) const;
    // The control at exactly that place, or nullptr.
    VNLControl* controlAt(std::int64_t group, std::int64_t index) const;
    VNLControl* displayAt(std::int64_t group, std::int64_t index) const;

    // Every control and display copies the one at the same place of `other`
    // without its emulation.
    virtual void copyFromLayerWithoutEmulation(const VNLLayer& other);
    // Every control, then every display, takes the action of the mode.
    void setAllControlsToActionMode(std::int64_t mode);

    // "VNLGroups" and "VNLDisplays".
    virtual void writeTo(plist::Dict& dict) const;

    // ---- Hooks the product layer answers ----------------------------------
    virtual std::span<const VNLLayoutEntry> controlInitDataForGroupID(std::int64_t group) const;
    virtual std::span<const VNLLayoutEntry> displayInitDataForGroupID(std::int64_t group) const;
    virtual std::int64_t numGroups() const { return 0; }
    virtual std::int64_t numDisplayGroups() const { return 0; }
    virtual std::int64_t maxControlsPerGroup() const { return 0; }
    virtual std::int64_t maxDisplaysPerGroup() const { return 0; }
    virtual std::int64_t minControlsPerGroup() const { return 0; }
    virtual std::int64_t minDisplaysPerGroup() const { return 0; }
    virtual std::unique_ptr<VNLControl> controlFromType(std::int64_t type, std::string name,
                                                        const VNLControlPlace& place) const;
    virtual std::unique_ptr<VNLControl> createControlFromArchive(const VNLArchiveReader& archive,
                                                                 std::int64_t group,
                                                                 std::int64_t index);
    // The default emulation action of a control or display slot, from the
    // product's emulation tables; none where the slot does not emulate.
    virtual std::unique_ptr<VNLAction> createEmulatedActionForControl(VNLControl& control) const;
    virtual std::unique_ptr<VNLAction> createEmulatedActionForDisplay(VNLControl& display) const;

  protected:
    VNLLayer(VNLModelData* owner, std::int64_t index, VNLKeyset* keyset);

    VNLControlPlace placeFor(std::int64_t group, std::int64_t index);
    void createControls();
    Group createGroupWithID(std::int64_t group);
    Group createDisplayGroupWithID(std::int64_t group);
    // Reads "VNLGroups" and "VNLDisplays": each stored group up to the
    // hardware's count of its controls, completed from the tables; stored
    // groups, controls and displays beyond the hardware are logged and
    // dropped, missing ones are built from the tables.
    void readArchive(const VNLArchiveReader& archive);

    void checkForMissingGroups();
    void checkForMissingDisplayGroups();
    void checkGroupForMissingControls(Group& group, std::int64_t groupID);
    void checkGroupForMissingDisplays(Group& group, std::int64_t groupID);

  private:
    static VNLControl* clampedLookUp(const std::vector<Group>& groups, std::int64_t group,
                                     std::int64_t index);
    static VNLControl* exactLookUp(const std::vector<Group>& groups, std::int64_t group,
                                   std::int64_t index);
    void completeFromTable(Group& group, std::int64_t groupID,
                           std::span<const VNLLayoutEntry> table, std::int64_t maximum);
    std::vector<Group> readGroups(const VNLArchiveReader& archive, std::string_view key,
                                  bool displays);
    Group readGroup(const plist::Value& stored, std::int64_t groupID, bool displays);

    VNLModelData* owner_ = nullptr;
    VNLKeyset* keyset_ = nullptr;
    std::int64_t index_ = 0;
    std::vector<Group> groups_;
    std::vector<Group> displayGroups_;
};

}  // namespace vnl::app
