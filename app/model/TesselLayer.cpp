#include "app/model/TesselLayer.h"

#include <algorithm>
#include <cstdlib>

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselLayoutTables.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLButtonControl.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLEncoderControl.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLFaderControl.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLLCDButtonDisplayControl.h"
#include "app/model/VNLLCDDisplayControl.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLShuttleControl.h"
#include "app/model/VNLTimecodeDisplayControl.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

template <typename Control, typename Source>
std::unique_ptr<VNLControl> makeControl(std::int64_t type, const Source& source,
                                        const VNLControlPlace& place) {
    if constexpr (std::is_same_v<Source, std::string>) {
        return std::make_unique<Control>(type, source, place);
    } else {
        return std::make_unique<Control>(source, place);
    }
}

// The class of a control type code, made from a name or from an archive.
template <typename Source>
std::unique_ptr<VNLControl> controlOfType(std::int64_t type, const Source& source,
                                          const VNLControlPlace& place) {
    switch (type) {
        case ControlType::Button:
            return makeControl<VNLButtonControl>(type, source, place);
        case ControlType::Encoder:
            return makeControl<VNLEncoderControl>(type, source, place);
        case ControlType::FourWay:
            return makeControl<VNL4WayControl>(type, source, place);
        case ControlType::Shuttle:
            return makeControl<VNLShuttleControl>(type, source, place);
        case ControlType::Jog:
            return makeControl<VNLJogControl>(type, source, place);
        case ControlType::LCDDisplay:
        case ControlType::TesselKyLCDDisplay:
            return makeControl<VNLLCDDisplayControl>(type, source, place);
        case ControlType::TimecodeDisplay:
            return makeControl<VNLTimecodeDisplayControl>(type, source, place);
        case ControlType::Fader:
            return makeControl<VNLFaderControl>(type, source, place);
        case ControlType::Joystick:
            return makeControl<VNLJoystickControl>(type, source, place);
        case ControlType::MultiColorButton:
            return makeControl<VNLMultiColorButtonControl>(type, source, place);
        case ControlType::LCDButtonDisplay:
            return makeControl<VNLLCDButtonDisplayControl>(type, source, place);
        default:
            return nullptr;
    }
}

// The integer at the start of a text ("3" -> 3, "x" -> 0), as the stored
// colour slots are read.
std::int64_t leadingInteger(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

TesselLayer::TesselLayer(VNLModelData* owner, std::int64_t index, VNLKeyset* keyset)
    : VNLLayer(owner, index, keyset) {
    createControls();
}

TesselLayer::TesselLayer(const VNLArchiveReader& archive, VNLModelData* owner, std::int64_t index,
                         VNLKeyset* keyset)
    : VNLLayer(owner, index, keyset) {
    readArchive(archive);
    readButtonGroups(archive);
    readAssignments(archive);
}

// ---- Tables and factories ---------------------------------------------------

std::span<const VNLLayoutEntry> TesselLayer::controlInitDataForGroupID(std::int64_t group) const {
    return tessel::controlTable(group);
}

std::span<const VNLLayoutEntry> TesselLayer::displayInitDataForGroupID(std::int64_t group) const {
    return tessel::displayTable(group);
}

std::unique_ptr<VNLControl> TesselLayer::controlFromType(std::int64_t type, std::string name,
                                                         const VNLControlPlace& place) const {
    return controlOfType(type, name, place);
}

std::unique_ptr<VNLControl> TesselLayer::createControlFromArchive(const VNLArchiveReader& archive,
                                                                  std::int64_t group,
                                                                  std::int64_t index) {
    // A stored control without a type is a button, as the type key reads 0.
    const std::int64_t type = archive.int64(VNL_Key_Type).value_or(ControlType::Button);
    return controlOfType(type, archive, placeFor(group, index));
}

std::unique_ptr<VNLAction> TesselLayer::createEmulatedActionForControl(VNLControl& control) const {
    const tessel::ControlEmulation record =
        tessel::controlEmulation(control.groupID(), control.controlIndex());
    const VNLEmulatedControl emulated{record.group, record.control, record.named,
                                      record.onlyControlInGroup};
    switch (record.kind) {
        case tessel::EmulatedKind::Button:
            return std::make_unique<VNLButtonEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Encoder:
            return std::make_unique<VNLEncoderEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Jog:
            return std::make_unique<VNLJogEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Fader:
            return std::make_unique<VNLFaderEmulationAction>(&control, emulated);
        default:
            return nullptr;
    }
}

std::unique_ptr<VNLAction> TesselLayer::createEmulatedActionForDisplay(VNLControl& display) const {
    const tessel::DisplayEmulation record =
        tessel::displayEmulation(display.groupID(), display.controlIndex());
    switch (record.kind) {
        case ControlType::LCDDisplay:
        case ControlType::TesselKyLCDDisplay:
            return std::make_unique<VNLLCDDisplayEmulationAction>(&display, record.source);
        case ControlType::TimecodeDisplay:
            return std::make_unique<VNLTimecodeDisplayEmulationAction>(&display);
        case ControlType::LCDButtonDisplay:
            return std::make_unique<TesselButtonDisplayMidiEmulationAction>(
                &display, TesselButtonDisplayMidiEmulationAction::kEmulate);
        default:
            return nullptr;
    }
}

// ---- Archive ----------------------------------------------------------------

void TesselLayer::readButtonGroups(const VNLArchiveReader& archive) {
    const plist::Array* stored = archive.array(VNL_Key_TesselKyButtonGroups);
    if (!stored)
        return;
    if (stored->size() > kMaxTesselKyGroups) {
        archive.note("button groups beyond the 24-channel unit's 8 are ignored");
    }
    for (const plist::Value& entry : *stored) {
        if (tesselKyGroups_.size() == kMaxTesselKyGroups)
            break;
        const plist::Dict* dict = entry.dict();
        if (!dict) {
            archive.note("a button group that is not a dictionary is skipped");
            continue;
        }
        VNLArchiveReader reader(*dict, "button group");
        TesselKyButtonGroup group;
        group.name = reader.string(VNL_Key_Name, VNLArchiveReader::Need::Required);
        group.colorSlot =
            reader.string(VNL_Key_Group_Color, VNLArchiveReader::Need::Required).value_or("");
        if (const plist::Array* members =
                reader.array(VNL_Key_Group_Members, VNLArchiveReader::Need::Required)) {
            for (const plist::Value& member : *members) {
                if (const std::string* text = member.string()) {
                    group.members.push_back(*text);
                } else {
                    reader.note("a member that is not a string is skipped");
                }
            }
        }
        const std::int64_t slot = colorForTesselKyGroup(group);
        if (slot >= 0 && slot < 8)
            groupColorsInUse_[static_cast<std::size_t>(slot)] = true;
        tesselKyGroups_.push_back(std::move(group));
    }
}

void TesselLayer::readAssignments(const VNLArchiveReader& archive) {
    const plist::Dict* stored = archive.dict(VNL_Key_TesselKyGroupAssignments);
    if (!stored)
        return;
    for (const auto& [member, group] : *stored) {
        if (const std::string* text = group.string()) {
            tesselKyGroupAssignments_[member] = *text;
        } else {
            archive.note("a button-group assignment that is not a string is skipped");
        }
    }
}

plist::Array TesselLayer::tesselKyGroupsArchive() const {
    plist::Array all;
    for (const TesselKyButtonGroup& group : tesselKyGroups_) {
        plist::Dict dict;
        if (group.name)
            put(dict, VNL_Key_Name, *group.name);
        plist::Array members(group.members.begin(), group.members.end());
        put(dict, VNL_Key_Group_Members, std::move(members));
        put(dict, VNL_Key_Group_Color, group.colorSlot);
        all.emplace_back(std::move(dict));
    }
    return all;
}

void TesselLayer::writeTo(plist::Dict& dict) const {
    VNLLayer::writeTo(dict);
    put(dict, VNL_Key_TesselKyButtonGroups, tesselKyGroupsArchive());
    plist::Dict assignments;
    for (const auto& [member, group] : tesselKyGroupAssignments_)
        assignments.set(member, group);
    put(dict, VNL_Key_TesselKyGroupAssignments, std::move(assignments));
}

void TesselLayer::copyFromLayerWithoutEmulation(const VNLLayer& other) {
    VNLLayer::copyFromLayerWithoutEmulation(other);
    const auto* source = dynamic_cast<const TesselLayer*>(&other);
    if (!source)
        return;
    groupColorsInUse_ = source->groupColorsInUse_;
    tesselKyGroups_ = source->tesselKyGroups_;
    tesselKyGroupAssignments_ = source->tesselKyGroupAssignments_;
    const auto count = static_cast<std::int64_t>(controlInitDataForGroupID(kLCDButtonGroup).size());
    for (std::int64_t button = 0; button < count; ++button) {
        auto* mine = dynamic_cast<VNLMultiColorButtonControl*>(lcdButton(button));
        auto* theirs = dynamic_cast<VNLMultiColorButtonControl*>(source->lcdButton(button));
        if (mine && theirs)
            mine->setMemberOfGroup(theirs->memberOfGroup());
    }
}

// ---- 24-channel unit button groups ----------------------------------------------

VNLControl* TesselLayer::lcdButton(std::int64_t button) const {
    return controlAt(kLCDButtonGroup, button);
}

std::int64_t TesselLayer::numTesselKyGroups() const {
    return static_cast<std::int64_t>(tesselKyGroups_.size());
}

bool TesselLayer::createTesselKyGroupNamed(std::string name) {
    if (tesselKyGroups_.size() >= kMaxTesselKyGroups)
        return false;
    const std::int64_t slot = nextAvailableTesselKyGroupColor();
    if (slot < 0)
        return false;
    tesselKyGroups_.push_back({std::move(name), {}, std::to_string(slot)});
    return true;
}

std::string TesselLayer::nameOfGroupWithID(std::int64_t group) const {
    const TesselKyButtonGroup* found = tesselKyGroupWithID(group);
    return found ? found->name.value_or("") : "Unknown!";
}

const TesselKyButtonGroup* TesselLayer::tesselKyGroupWithID(std::int64_t group) const {
    if (group < 0 || group >= numTesselKyGroups())
        return nullptr;
    return &tesselKyGroups_[static_cast<std::size_t>(group)];
}

std::int64_t TesselLayer::tesselKyGroupForButtonWithID(std::int64_t button) const {
    const auto found = tesselKyGroupAssignments_.find(std::to_string(button));
    if (found == tesselKyGroupAssignments_.end())
        return -1;
    return leadingInteger(found->second);
}

std::optional<std::int64_t> TesselLayer::buttonIDBelongsToTesselKyGroup(std::int64_t button) const {
    const std::int64_t group = tesselKyGroupForButtonWithID(button);
    if (group == -1)
        return std::nullopt;
    return group;
}

std::int64_t TesselLayer::nextAvailableTesselKyGroupColor() {
    for (std::size_t slot = 0; slot < groupColorsInUse_.size(); ++slot) {
        if (!groupColorsInUse_[slot]) {
            groupColorsInUse_[slot] = true;
            return static_cast<std::int64_t>(slot);
        }
    }
    return -1;
}

void TesselLayer::putBackTesselKyGroupColor(std::int64_t slot) {
    if (slot >= 0 && slot < static_cast<std::int64_t>(groupColorsInUse_.size())) {
        groupColorsInUse_[static_cast<std::size_t>(slot)] = false;
    }
}

TesselLayer::ButtonGroupRecords TesselLayer::buttonGroupRecords() const {
    return {tesselKyGroups_, tesselKyGroupAssignments_, groupColorsInUse_};
}

void TesselLayer::restoreButtonGroupRecords(ButtonGroupRecords records) {
    tesselKyGroups_ = std::move(records.groups);
    tesselKyGroupAssignments_ = std::move(records.assignments);
    groupColorsInUse_ = records.colorsInUse;
}

std::int64_t TesselLayer::colorForTesselKyGroup(const TesselKyButtonGroup& group) {
    return leadingInteger(group.colorSlot);
}

std::int64_t TesselLayer::colorForTesselKyGroupWithID(std::int64_t group) const {
    const TesselKyButtonGroup* found = tesselKyGroupWithID(group);
    return found ? colorForTesselKyGroup(*found) : 0;
}

void TesselLayer::setMembership(const std::string& member, std::int64_t group) {
    tesselKyGroupAssignments_[member] = std::to_string(group);
    if (auto* button =
            dynamic_cast<VNLMultiColorButtonControl*>(lcdButton(leadingInteger(member)))) {
        button->setMemberOfGroup(group);
    }
}

void TesselLayer::clearMembership(const std::string& member, std::int64_t group) {
    const auto assigned = tesselKyGroupAssignments_.find(member);
    if (assigned != tesselKyGroupAssignments_.end() && assigned->second == std::to_string(group)) {
        tesselKyGroupAssignments_.erase(assigned);
    }
    auto* button = dynamic_cast<VNLMultiColorButtonControl*>(lcdButton(leadingInteger(member)));
    if (button && button->memberOfGroup() == group) {
        button->setMemberOfGroup(VNLMultiColorButtonControl::kNoGroup);
    }
}

void TesselLayer::removeGroupAt(std::size_t group) {
    putBackTesselKyGroupColor(colorForTesselKyGroup(tesselKyGroups_[group]));
    tesselKyGroups_.erase(tesselKyGroups_.begin() + static_cast<std::ptrdiff_t>(group));
    // The later groups moved down by one: their members follow them.
    for (std::size_t later = group; later < tesselKyGroups_.size(); ++later) {
        for (const std::string& member : tesselKyGroups_[later].members) {
            setMembership(member, static_cast<std::int64_t>(later));
        }
    }
}

void TesselLayer::addButtonID(std::int64_t button, std::int64_t group) {
    if (group < 0 || group >= numTesselKyGroups())
        return;
    auto* control = dynamic_cast<VNLMultiColorButtonControl*>(lcdButton(button));
    if (!control) {
        VNL_LOG_LIMITED(LOG_INFO, "24-channel unit: no LCD button %lld to add to a button group",
                        static_cast<long long>(button));
        return;
    }
    const std::string member = std::to_string(button);
    const std::int64_t current = tesselKyGroupForButtonWithID(button);
    const auto& members = tesselKyGroups_[static_cast<std::size_t>(group)].members;
    const bool alreadyMember =
        current == group && std::find(members.begin(), members.end(), member) != members.end();
    if (!alreadyMember) {
        if (current >= 0 && current != group) {
            const std::int64_t groupsBefore = numTesselKyGroups();
            deleteButtonID(button, current);
            // Leaving the old group may have deleted it and moved ours down.
            if (numTesselKyGroups() < groupsBefore && current < group)
                --group;
        }
        tesselKyGroups_[static_cast<std::size_t>(group)].members.push_back(member);
    }
    setMembership(member, group);
    control->setLatched(true);
}

void TesselLayer::deleteButtonID(std::int64_t button, std::int64_t group) {
    if (group < 0 || group >= numTesselKyGroups())
        return;
    const std::string member = std::to_string(button);
    auto& members = tesselKyGroups_[static_cast<std::size_t>(group)].members;
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
    clearMembership(member, group);
    if (members.empty())
        removeGroupAt(static_cast<std::size_t>(group));
}

void TesselLayer::deleteTesselKyGroup(std::int64_t group) {
    if (group < 0 || group >= numTesselKyGroups())
        return;
    for (const std::string& member : tesselKyGroups_[static_cast<std::size_t>(group)].members) {
        clearMembership(member, group);
    }
    removeGroupAt(static_cast<std::size_t>(group));
}

}  // namespace vnl::app
