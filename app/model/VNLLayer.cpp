/*
 * Builds, reads, repairs, addresses, copies and writes a layer's two lists of groups: control
 * groups and display groups. The algorithms here call virtual hooks for tables, counts and
 * factories, and the base answers them with empty spans, zeros and nullptr, so a bare VNLLayer
 * builds no controls. Both createControls and readArchive end the same way: missing groups, and
 * then missing controls within each group, are built from the layout tables. Reading keeps stored
 * entries only up to the hardware counts of layoutService(). It falls back to the table default
 * for each slot and stops at the first slot it cannot fill. Lookups come in a clamped form and an
 * exact form.
 */
#include "app/model/VNLLayer.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayoutService.h"
#include "platform/log/Log.h"

namespace vnl::app {

VNLLayer::VNLLayer(VNLModelData* owner, std::int64_t index, VNLKeyset* keyset)
    : owner_(owner), keyset_(keyset), index_(index) {}

VNLLayer::~VNLLayer() = default;

VNLControlPlace VNLLayer::placeFor(std::int64_t group, std::int64_t index) {
    // The place carries the owner, the keyset, this layer and the slot, so a new control knows
    // where it sits.
    return {owner_, keyset_, this, group, index};
}

// ---- Hooks of the generic layer -------------------------------------------

std::span<const VNLLayoutEntry> VNLLayer::controlInitDataForGroupID(std::int64_t) const {
    // With no table, completeFromTable adds nothing, and both creation and repair leave groups
    // empty.
    return {};
}

std::span<const VNLLayoutEntry> VNLLayer::displayInitDataForGroupID(std::int64_t) const {
    return {};
}

std::unique_ptr<VNLControl> VNLLayer::controlFromType(std::int64_t, std::string,
                                                      const VNLControlPlace&) const {
    return nullptr;
}

std::unique_ptr<VNLControl> VNLLayer::createControlFromArchive(const VNLArchiveReader&,
                                                               std::int64_t, std::int64_t) {
    // A nullptr here makes readGroup fall back to the table default for that slot.
    log::info("VNLLayer subclasses must override createControlFromArchive");
    return nullptr;
}

std::unique_ptr<VNLAction> VNLLayer::createEmulatedActionForControl(VNLControl&) const {
    log::info("VNLLayer subclasses must override createEmulatedActionForControl");
    return nullptr;
}

std::unique_ptr<VNLAction> VNLLayer::createEmulatedActionForDisplay(VNLControl&) const {
    log::info("VNLLayer subclasses must override createEmulatedActionForDisplay");
    return nullptr;
}

// ---- Building -------------------------------------------------------------

void VNLLayer::completeFromTable(Group& group, std::int64_t groupID,
                                 std::span<const VNLLayoutEntry> table, std::int64_t maximum) {
    // The limit is the smaller of the table's length and the hook's maximum. For example, a table
    // of 8 entries, a maximum of 6 and a group that already holds 4 controls build slots 4 and 5
    // only.
    const auto limit = std::min<std::size_t>(table.size(), static_cast<std::size_t>(maximum));
    // Starting at group.size() leaves every existing control in its slot. An entry with an empty
    // name ends the table.
    for (std::size_t i = group.size(); i < limit && !table[i].name.empty(); ++i) {
        auto control = controlFromType(table[i].type, table[i].name,
                                       placeFor(groupID, static_cast<std::int64_t>(i)));
        // Stopping at the first failed slot keeps every control at its table index, since skipping
        // a slot would shift the later ones down.
        if (!control)
            break;
        group.push_back(std::move(control));
    }
}

void VNLLayer::checkGroupForMissingControls(Group& group, std::int64_t groupID) {
    // Controls are completed up to maxControlsPerGroup(), and displays below up to
    // maxDisplaysPerGroup().
    completeFromTable(group, groupID, controlInitDataForGroupID(groupID), maxControlsPerGroup());
}

void VNLLayer::checkGroupForMissingDisplays(Group& group, std::int64_t groupID) {
    completeFromTable(group, groupID, displayInitDataForGroupID(groupID), maxDisplaysPerGroup());
}

VNLLayer::Group VNLLayer::createGroupWithID(std::int64_t group) {
    // The group starts empty, so every slot comes from the table.
    Group controls;
    checkGroupForMissingControls(controls, group);
    return controls;
}

VNLLayer::Group VNLLayer::createDisplayGroupWithID(std::int64_t group) {
    Group displays;
    checkGroupForMissingDisplays(displays, group);
    return displays;
}

void VNLLayer::checkForMissingGroups() {
    // Groups are appended from the current count up to numGroups(). Groups already present are not
    // touched, and extra groups are not removed.
    for (auto g = static_cast<std::int64_t>(groups_.size()); g < numGroups(); ++g) {
        groups_.push_back(createGroupWithID(g));
    }
}

void VNLLayer::checkForMissingDisplayGroups() {
    for (auto g = static_cast<std::int64_t>(displayGroups_.size()); g < numDisplayGroups(); ++g) {
        displayGroups_.push_back(createDisplayGroupWithID(g));
    }
}

void VNLLayer::createControls() {
    // Clearing first discards every existing control, so the layer is rebuilt wholly from the
    // tables.
    groups_.clear();
    displayGroups_.clear();
    checkForMissingGroups();
    checkForMissingDisplayGroups();
}

// ---- Reading --------------------------------------------------------------

VNLLayer::Group VNLLayer::readGroup(const plist::Value& stored, std::int64_t groupID,
                                    bool displays) {
    Group group;
    // A stored value that is not an array gives nullptr, which makes count 0, so the whole group
    // is built from the table.
    const plist::Array* entries = stored.array();
    const VNL_Constant_Server& layout = layoutService();
    // The hardware count comes from the layout service, not from the layer's own maximum hooks.
    const std::int64_t hardwareCount = displays ? layout.numberOfDisplaysInGroup(groupID)
                                                : layout.numberOfControlsInGroup(groupID);
    const auto table =
        displays ? displayInitDataForGroupID(groupID) : controlInitDataForGroupID(groupID);
    const char* kind = displays ? "display" : "control";
    if (!entries) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "keyset archive: layer %lld: %s group %lld is not an array; built afresh",
                        static_cast<long long>(index_), kind, static_cast<long long>(groupID));
    } else if (static_cast<std::int64_t>(entries->size()) > hardwareCount) {
        VNL_LOG_LIMITED(
            LOG_INFO,
            "keyset archive: layer %lld: %s group %lld holds %zu entries; the %lld beyond "
            "the hardware's %lld are ignored",
            static_cast<long long>(index_), kind, static_cast<long long>(groupID), entries->size(),
            static_cast<long long>(entries->size()) - hardwareCount,
            static_cast<long long>(hardwareCount));
    }
    // The count is capped by the hardware, and a negative hardware count reads nothing. For
    // example, 10 stored entries against a hardware count of 8 read 8, and the log above reports 2
    // as ignored.
    const std::size_t count =
        entries ? std::min<std::size_t>(entries->size(), std::max<std::int64_t>(hardwareCount, 0))
                : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int64_t>(i);
        const plist::Dict* dict = (*entries)[i].dict();
        std::unique_ptr<VNLControl> control;
        // An entry that is not a dictionary goes straight to the table default below.
        if (dict) {
            const VNLArchiveReader reader(*dict, kind);
            control = createControlFromArchive(reader, groupID, index);
            if (!control)
                reader.dismiss();
        }
        // Rebuilt from the defaults, as the driver rebuilds it, keeping the
        // controls after it: both sides then agree control by control.
        if (!control && i < table.size() && !table[i].name.empty()) {
            VNL_LOG_LIMITED(LOG_INFO,
                            "keyset archive: layer %lld: %s %lld of group %lld is unreadable; it "
                            "is built from the defaults",
                            static_cast<long long>(index_), kind, static_cast<long long>(index),
                            static_cast<long long>(groupID));
            control = controlFromType(table[i].type, table[i].name, placeFor(groupID, index));
        }
        // With no archived control and no table default, reading stops. completeFromTable then
        // resumes at this same index, so later slots keep their table positions.
        if (!control) {
            VNL_LOG_LIMITED(
                LOG_INFO,
                "keyset archive: layer %lld: %s %lld of group %lld is unreadable; the rest "
                "of the group takes its defaults",
                static_cast<long long>(index_), kind, static_cast<long long>(index),
                static_cast<long long>(groupID));
            break;
        }
        // An archived control with an empty name takes the built-in name of its slot.
        if (control->name().empty() && i < table.size())
            control->setName(table[i].name);
        group.push_back(std::move(control));
    }
    // A group that was read shorter than its table is topped up, as after creation.
    if (displays) {
        checkGroupForMissingDisplays(group, groupID);
    } else {
        checkGroupForMissingControls(group, groupID);
    }
    return group;
}

std::vector<VNLLayer::Group> VNLLayer::readGroups(const VNLArchiveReader& archive,
                                                  std::string_view key, bool displays) {
    std::vector<Group> result;
    // If the key is missing, the result is empty, and readArchive then builds every group from the
    // tables.
    const plist::Array* stored = archive.array(key, VNLArchiveReader::Need::Required);
    if (!stored)
        return result;
    const std::int64_t hardwareGroups = displays ? numDisplayGroups() : numGroups();
    if (static_cast<std::int64_t>(stored->size()) > hardwareGroups) {
        VNL_LOG_LIMITED(
            LOG_INFO,
            "keyset archive: layer %lld: %zu %s groups stored; those beyond the hardware's "
            "%lld are ignored",
            static_cast<long long>(index_), stored->size(), displays ? "display" : "control",
            static_cast<long long>(hardwareGroups));
    }
    // Only groups that are both stored and within the hardware count are read, each under its own
    // index.
    for (std::int64_t g = 0; g < hardwareGroups && g < static_cast<std::int64_t>(stored->size());
         ++g) {
        result.push_back(readGroup((*stored)[static_cast<std::size_t>(g)], g, displays));
    }
    return result;
}

void VNLLayer::readArchive(const VNLArchiveReader& archive) {
    // Assigning replaces any groups the layer held before.
    groups_ = readGroups(archive, VNL_Key_Groups, false);
    displayGroups_ = readGroups(archive, VNL_Key_Displays, true);
    // Groups absent from the archive, or cut short in it, are appended from the tables.
    checkForMissingGroups();
    checkForMissingDisplayGroups();
}

// ---- Addressing and bulk edits ----------------------------------------------

VNLControl* VNLLayer::clampedLookUp(const std::vector<Group>& groups, std::int64_t group,
                                    std::int64_t index) {
    // The group index is clamped. With 4 groups, group 7 reads group 3 and group -2 reads group 0.
    // An index outside the group reads its first control.
    if (groups.empty())
        return nullptr;
    const auto last = static_cast<std::int64_t>(groups.size()) - 1;
    const Group& controls =
        groups[static_cast<std::size_t>(std::clamp<std::int64_t>(group, 0, last))];
    if (controls.empty())
        return nullptr;
    if (index < 0 || index >= static_cast<std::int64_t>(controls.size()))
        index = 0;
    return controls[static_cast<std::size_t>(index)].get();
}

VNLControl* VNLLayer::exactLookUp(const std::vector<Group>& groups, std::int64_t group,
                                  std::int64_t index) {
    // Unlike clampedLookUp, any out-of-range group or index gives nullptr.
    if (group < 0 || group >= static_cast<std::int64_t>(groups.size()))
        return nullptr;
    const Group& controls = groups[static_cast<std::size_t>(group)];
    if (index < 0 || index >= static_cast<std::int64_t>(controls.size()))
        return nullptr;
    return controls[static_cast<std::size_t>(index)].get();
}

VNLControl* VNLLayer::controlForGroup(std::int64_t group, std::int64_t index) const {
    return clampedLookUp(groups_, group, index);
}

VNLControl* VNLLayer::displayControlForGroup(std::int64_t group, std::int64_t index) const {
    return clampedLookUp(displayGroups_, group, index);
}

VNLControl* VNLLayer::controlAt(std::int64_t group, std::int64_t index) const {
    return exactLookUp(groups_, group, index);
}

VNLControl* VNLLayer::displayAt(std::int64_t group, std::int64_t index) const {
    return exactLookUp(displayGroups_, group, index);
}

void VNLLayer::copyFromLayerWithoutEmulation(const VNLLayer& other) {
    // The vectors are const because only the pointed-to controls change. Controls are paired by
    // position over the overlapping part, and extra controls on either side are left as they are.
    auto copyAll = [](const std::vector<Group>& mine, const std::vector<Group>& theirs) {
        for (std::size_t g = 0; g < mine.size() && g < theirs.size(); ++g) {
            for (std::size_t i = 0; i < mine[g].size() && i < theirs[g].size(); ++i) {
                mine[g][i]->copyFromWithoutEmulation(*theirs[g][i]);
            }
        }
    };
    copyAll(groups_, other.groups_);
    copyAll(displayGroups_, other.displayGroups_);
}

void VNLLayer::setAllControlsToActionMode(std::int64_t mode) {
    // Controls are handled first, then displays.
    for (const auto* groups : {&groups_, &displayGroups_}) {
        for (const Group& group : *groups) {
            for (const auto& control : group)
                control->setActionMode(mode);
        }
    }
}

void VNLLayer::writeTo(plist::Dict& dict) const {
    // Each group becomes an array of dictionaries in slot order, so readGroup gives every control
    // back its index.
    auto archive = [](const std::vector<Group>& groups) {
        plist::Array all;
        all.reserve(groups.size());
        for (const Group& group : groups) {
            plist::Array controls;
            controls.reserve(group.size());
            for (const auto& control : group) {
                plist::Dict stored;
                control->writeTo(stored);
                controls.emplace_back(std::move(stored));
            }
            all.emplace_back(std::move(controls));
        }
        return all;
    };
    put(dict, VNL_Key_Groups, archive(groups_));
    put(dict, VNL_Key_Displays, archive(displayGroups_));
}

}  // namespace vnl::app
