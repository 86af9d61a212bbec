/*
 * Keeps the button groups of one layer's LCD buttons. The records hold each group (name, member
 * button numbers as text, colour slot as text), an assignments map from button text to group index
 * text, and flags for the colour slots in use. Each membership change updates both the records and
 * the memberOfGroup mark on the matching LCD button control of the layer. Removing a group moves
 * the later groups down one index and rewrites their members' assignments and marks. Archive
 * reading and restore fill the records only; the button marks stay as they are.
 */
#include "app/model/TesselKyButtonGroups.h"

#include <algorithm>
#include <cstdlib>

#include "VNLCommon/ControlGroups.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

constexpr std::int64_t kLCDButtons = common::Index(common::ControlGroup::KyLCDButtons);
constexpr std::int64_t kNoColor = -1;

// The integer at the start of a text ("3" -> 3, "x" -> 0), as the stored
// colour slots and assignments are read.
std::int64_t leadingInteger(const std::string& text) {
    // Leading blanks and a sign are accepted (" -1" gives -1), and an empty text gives 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

TesselKyButtonGroups::TesselKyButtonGroups(const VNLLayer& layer) : layer_(layer) {}

// ---- Groups and members ---------------------------------------------------------

std::int64_t TesselKyButtonGroups::count() const {
    return static_cast<std::int64_t>(records_.groups.size());
}

bool TesselKyButtonGroups::create(std::string name) {
    // Refused at kMaxGroups groups or when every colour slot is taken; a new group starts without
    // members.
    if (records_.groups.size() >= kMaxGroups)
        return false;
    // nextFreeColor marks the slot as used, and it is stored as text: the first group on a fresh
    // layer gets "0".
    const std::int64_t slot = nextFreeColor();
    if (slot == kNoColor)
        return false;
    records_.groups.push_back({std::move(name), {}, std::to_string(slot)});
    return true;
}

const TesselKyButtonGroup* TesselKyButtonGroups::at(std::int64_t group) const {
    if (group < 0 || group >= count())
        return nullptr;
    return &records_.groups[static_cast<std::size_t>(group)];
}

std::string TesselKyButtonGroups::nameOf(std::int64_t group) const {
    const TesselKyButtonGroup* found = at(group);
    // A group without a name gives empty text; an index out of range gives "Unknown!".
    return found ? found->name.value_or("") : "Unknown!";
}

std::optional<std::int64_t> TesselKyButtonGroups::groupOf(std::int64_t button) const {
    const auto found = records_.assignments.find(std::to_string(button));
    if (found == records_.assignments.end())
        return std::nullopt;
    // A stored value that reads as kNoGroup counts as no group.
    const std::int64_t group = leadingInteger(found->second);
    if (group == VNLMultiColorButtonControl::kNoGroup)
        return std::nullopt;
    return group;
}

void TesselKyButtonGroups::addButton(std::int64_t button, std::int64_t group) {
    // Nothing changes unless group names an existing group and button is an LCD button control in
    // the layer; a missing button is logged.
    if (group < 0 || group >= count())
        return;
    VNLMultiColorButtonControl* control = lcdButton(button);
    if (!control) {
        VNL_LOG_LIMITED(LOG_INFO, "24-channel unit: no LCD button %lld to add to a button group",
                        static_cast<long long>(button));
        return;
    }
    const std::string member = std::to_string(button);
    const std::optional<std::int64_t> current = groupOf(button);
    const auto& members = records_.groups[static_cast<std::size_t>(group)].members;
    // The button counts as a member only when both its assignment and the group's member list
    // agree; otherwise it is appended.
    const bool alreadyMember =
        current == group && std::find(members.begin(), members.end(), member) != members.end();
    if (!alreadyMember) {
        // The button first leaves its former group, which is deleted if that leaves it empty.
        if (current && *current >= 0 && *current != group) {
            const std::int64_t groupsBefore = count();
            removeButton(button, *current);
            // Leaving the old group may have deleted it and moved ours down.
            if (count() < groupsBefore && *current < group)
                --group;
        }
        records_.groups[static_cast<std::size_t>(group)].members.push_back(member);
    }
    // Runs for an existing member too, rewriting its assignment and button mark.
    setMembership(member, group);
    control->setLatched(true);
}

void TesselKyButtonGroups::removeButton(std::int64_t button, std::int64_t group) {
    if (group < 0 || group >= count())
        return;
    const std::string member = std::to_string(button);
    auto& members = records_.groups[static_cast<std::size_t>(group)].members;
    // Removes every copy of the member text from the list.
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
    // The assignment and mark are cleared only where they still name this group.
    clearMembership(member, group);
    // An emptied group is deleted, its colour slot freed and the later groups moved down.
    if (members.empty())
        removeGroupAt(static_cast<std::size_t>(group));
}

void TesselKyButtonGroups::remove(std::int64_t group) {
    if (group < 0 || group >= count())
        return;
    // The members' marks are cleared while the index still names their group.
    for (const std::string& member : records_.groups[static_cast<std::size_t>(group)].members) {
        clearMembership(member, group);
    }
    removeGroupAt(static_cast<std::size_t>(group));
}

void TesselKyButtonGroups::removeGroupAt(std::size_t group) {
    // The colour slot is freed before the group record is erased.
    putBackColor(colorOf(records_.groups[group]));
    records_.groups.erase(records_.groups.begin() + static_cast<std::ptrdiff_t>(group));
    // The later groups moved down by one: their members follow them.
    for (std::size_t later = group; later < records_.groups.size(); ++later) {
        // Example: removing group 1 of three marks group 2's members as group 1.
        for (const std::string& member : records_.groups[later].members) {
            setMembership(member, static_cast<std::int64_t>(later));
        }
    }
}

// ---- Membership marks on the LCD buttons ------------------------------------------

VNLMultiColorButtonControl* TesselKyButtonGroups::lcdButton(std::int64_t button) const {
    // A control that is not a multi-colour button gives null, which callers skip.
    return dynamic_cast<VNLMultiColorButtonControl*>(layer_.controlAt(kLCDButtons, button));
}

void TesselKyButtonGroups::setMembership(const std::string& member, std::int64_t group) {
    // The assignment is written even when no LCD button exists for the member.
    records_.assignments[member] = std::to_string(group);
    if (VNLMultiColorButtonControl* button = lcdButton(leadingInteger(member)))
        button->setMemberOfGroup(group);
}

void TesselKyButtonGroups::clearMembership(const std::string& member, std::int64_t group) {
    const auto assigned = records_.assignments.find(member);
    // A button already moved to another group keeps that assignment.
    if (assigned != records_.assignments.end() && assigned->second == std::to_string(group)) {
        records_.assignments.erase(assigned);
    }
    VNLMultiColorButtonControl* button = lcdButton(leadingInteger(member));
    // Likewise, the mark is reset only while it still names this group.
    if (button && button->memberOfGroup() == group) {
        button->setMemberOfGroup(VNLMultiColorButtonControl::kNoGroup);
    }
}

// ---- Colour slots ---------------------------------------------------------------

std::int64_t TesselKyButtonGroups::nextFreeColor() {
    // The lowest free slot comes first: with slots 0 and 2 in use, this gives 1.
    for (std::size_t slot = 0; slot < kColorSlots; ++slot) {
        if (!records_.colorsInUse[slot]) {
            records_.colorsInUse[slot] = true;
            return static_cast<std::int64_t>(slot);
        }
    }
    return kNoColor;
}

void TesselKyButtonGroups::putBackColor(std::int64_t slot) {
    // A slot out of range, such as one read from a colour text of "-1", is ignored.
    if (slot >= 0 && slot < static_cast<std::int64_t>(kColorSlots)) {
        records_.colorsInUse[static_cast<std::size_t>(slot)] = false;
    }
}

std::int64_t TesselKyButtonGroups::colorOf(const TesselKyButtonGroup& group) {
    return leadingInteger(group.colorSlot);
}

std::int64_t TesselKyButtonGroups::colorOf(std::int64_t group) const {
    const TesselKyButtonGroup* found = at(group);
    // An out-of-range group gives 0, the same as slot 0.
    return found ? colorOf(*found) : 0;
}

// ---- Whole ---------------------------------------------------------------------

void TesselKyButtonGroups::restore(Records records) {
    // Only the records are replaced; the LCD buttons keep their current marks.
    records_ = std::move(records);
}

void TesselKyButtonGroups::copyFrom(const TesselKyButtonGroups& other) {
    // Groups, assignments and colour flags are copied whole, then the marks are copied button by
    // button over this layer's LCD button count.
    records_ = other.records_;
    const auto buttons =
        static_cast<std::int64_t>(layer_.controlInitDataForGroupID(kLCDButtons).size());
    for (std::int64_t button = 0; button < buttons; ++button) {
        VNLMultiColorButtonControl* mine = lcdButton(button);
        const VNLMultiColorButtonControl* theirs = other.lcdButton(button);
        // A button missing on either side keeps its own mark.
        if (mine && theirs)
            mine->setMemberOfGroup(theirs->memberOfGroup());
    }
}

// ---- Archive --------------------------------------------------------------------

void TesselKyButtonGroups::readFrom(const VNLArchiveReader& archive) {
    // Both readers add to the records already held: groups are appended, and assignments replace
    // any entry with the same key.
    readGroups(archive);
    readAssignments(archive);
}

void TesselKyButtonGroups::readGroups(const VNLArchiveReader& archive) {
    const plist::Array* stored = archive.array(VNL_Key_TesselKyButtonGroups);
    if (!stored)
        return;
    // The note is given once; entries are then read until the cap is reached.
    if (stored->size() > kMaxGroups) {
        archive.note("button groups beyond the 24-channel unit's 8 are ignored");
    }
    for (const plist::Value& entry : *stored) {
        // The cap counts groups already held, so reading into filled records takes fewer entries.
        if (records_.groups.size() == kMaxGroups)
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
        // The slot is marked in use so that create does not hand it out again; a slot out of range
        // is kept as text but not marked.
        const std::int64_t slot = colorOf(group);
        if (slot >= 0 && slot < static_cast<std::int64_t>(kColorSlots))
            records_.colorsInUse[static_cast<std::size_t>(slot)] = true;
        records_.groups.push_back(std::move(group));
    }
}

void TesselKyButtonGroups::readAssignments(const VNLArchiveReader& archive) {
    const plist::Dict* stored = archive.dict(VNL_Key_TesselKyGroupAssignments);
    if (!stored)
        return;
    for (const auto& [member, group] : *stored) {
        if (const std::string* text = group.string()) {
            // Assignments are taken as read, without checking them against the groups or their
            // members.
            records_.assignments[member] = *text;
        } else {
            archive.note("a button-group assignment that is not a string is skipped");
        }
    }
}

plist::Array TesselKyButtonGroups::archive() const {
    plist::Array all;
    for (const TesselKyButtonGroup& group : records_.groups) {
        plist::Dict dict;
        // A group without a name is written without the key, so reading it back gives no name
        // again.
        if (group.name)
            put(dict, VNL_Key_Name, *group.name);
        plist::Array members(group.members.begin(), group.members.end());
        put(dict, VNL_Key_Group_Members, std::move(members));
        put(dict, VNL_Key_Group_Color, group.colorSlot);
        all.emplace_back(std::move(dict));
    }
    return all;
}

void TesselKyButtonGroups::writeTo(plist::Dict& dict) const {
    put(dict, VNL_Key_TesselKyButtonGroups, archive());
    plist::Dict assignments;
    for (const auto& [member, group] : records_.assignments)
        assignments.set(member, group);
    put(dict, VNL_Key_TesselKyGroupAssignments, std::move(assignments));
}

}  // namespace vnl::app
