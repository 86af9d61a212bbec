/*
 * A layer holds its control groups and display groups as lists of owned objects and builds them in
 * one of two ways. It builds them from the product's init tables, whose rows end at the first row
 * with an empty name, or from an archive, where each stored entry sits at its table row and
 * unreadable entries fall back to that row's default. After an archive load, CheckForMissingGroups
 * and CheckForMissingDisplayGroups append the groups the archive lacked. Controls come from the
 * context's control creator; without a context every group is empty. The whole-layer update and
 * deactivate passes call the per-group virtuals, so a product layer can narrow what each group
 * refreshes.
 */
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"

#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

#include <exception>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverStandardControls.h"
#include "platform/log/Log.h"

namespace {

// The action type of displays that show encoder names; EncoderUserNameChanged redraws only
// displays with this type.
constexpr std::uint32_t kEncoderNameDisplayAction = 0x100002;

// A missing table has no rows. Otherwise a row counts only if its name is non-empty, and callers
// keep i below the per-group maximum.
bool HasName(const VNL_DriverControlInitData* rows, std::uint32_t i) {
    return rows && rows[i].name[0] != '\0';
}

}  // namespace

DriverContext* VNL_DriverLayer::Context() const {
    return ContextOf(model_);
}

const VNL_Driver_Constants* VNL_DriverLayer::DriverConstants() const {
    const DriverContext* context = Context();
    return context ? context->DriverConstants() : nullptr;
}

VNL_DriverStandardControls* VNL_DriverLayer::ControlCreator() const {
    const DriverContext* context = Context();
    return context ? context->ControlCreator() : nullptr;
}

ControlPlace VNL_DriverLayer::PlaceOf(std::uint32_t group, std::uint32_t index,
                                      const VNL_DriverControlInitData& row) {
    // Each control learns its model, keyset, layer, group and index from this, and any non-zero
    // respondsToMIDI in the row means true.
    return {.model = model_,
            .keyset = keyset_,
            .layer = this,
            .group = group,
            .index = index,
            .respondsToMIDI = row.respondsToMIDI != 0};
}

// The device's group size bounds how far a stored group is completed from the
// init table; without a device table the layer's own size does.
std::uint32_t VNL_DriverLayer::DeviceMaximum(std::uint32_t (VNL_Driver_Constants::*maximum)() const,
                                             std::uint32_t layerMaximum) const {
    const VNL_Driver_Constants* constants = DriverConstants();
    // Called through a member pointer. DeviceMaximum(&VNL_Driver_Constants::MaxControlsPerGroup,
    // 240) yields the device's count, or 240 without a context.
    return constants ? (constants->*maximum)() : layerMaximum;
}

std::uint32_t VNL_DriverLayer::MainDisplayGroup() const {
    const VNL_Driver_Constants* constants = DriverConstants();
    return constants ? constants->MainDisplayGroupID() : 0;
}

VNL_DriverLayer::VNL_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                 std::uint32_t layerIndex)
    : model_(model), keyset_(keyset), layerIndex_(layerIndex) {}

VNL_DriverLayer::VNL_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                 const vnl::plist::Dict&, std::uint32_t layerIndex)
    : VNL_DriverLayer(model, keyset, layerIndex) {}

VNL_DriverLayer::~VNL_DriverLayer() = default;

VNL_DriverControl* VNL_DriverLayer::ControlAt(std::uint32_t group, std::uint32_t control) {
    try {
        // The size tests return null for out-of-range indices before at() is reached. Any
        // std::exception from the lookup is logged and also turned into null.
        if (group >= controlGroups_.size() || control >= controlGroups_.at(group).size()) {
            return nullptr;
        }
        return controlGroups_.at(group).at(control).get();
    } catch (const std::exception&) {
        VNL_LOG_LIMITED(LOG_ERR, "      VNL_DriverLayer::ControlAt (%d, %d) EXCEPTION!!!!!",
                        static_cast<int>(group), static_cast<int>(control));
        return nullptr;
    }
}

VNL_DriverDisplayControl* VNL_DriverLayer::DisplayAt(std::uint32_t group, std::uint32_t display) {
    // The same range test as ControlAt, after which unchecked indexing is used.
    if (group >= displayGroups_.size() || display >= displayGroups_[group].size()) {
        return nullptr;
    }
    return displayGroups_[group][display].get();
}

std::uint32_t VNL_DriverLayer::ControlCountInGroup(std::uint32_t group) const {
    return group < controlGroups_.size() ? static_cast<std::uint32_t>(controlGroups_[group].size())
                                         : 0;
}

std::uint32_t VNL_DriverLayer::DisplayCountInGroup(std::uint32_t group) const {
    return group < displayGroups_.size() ? static_cast<std::uint32_t>(displayGroups_[group].size())
                                         : 0;
}

void VNL_DriverLayer::UpdateDisplays() {
    // Goes through the virtual per-group call, so a product layer's override decides which
    // displays of each group are refreshed.
    for (std::uint32_t g = 0; g < NumDisplayGroups(); ++g) {
        UpdateDisplaysInGroup(g);
    }
}

void VNL_DriverLayer::UpdateControlStates() {
    for (std::uint32_t g = 0; g < NumGroups(); ++g) {
        UpdateControlsInGroup(g);
    }
}

void VNL_DriverLayer::Deactivate() {
    // Displays are taken off before controls.
    for (std::uint32_t g = 0; g < NumDisplayGroups(); ++g) {
        DeactivateDisplaysInGroup(g);
    }
    for (std::uint32_t g = 0; g < NumGroups(); ++g) {
        DeactivateControlsInGroup(g);
    }
}

void VNL_DriverLayer::UpdateEmulatedDisplayScrollAmount() {
    const std::uint32_t group = MainDisplayGroup();
    if (group >= displayGroups_.size()) {
        return;
    }
    for (auto& display : displayGroups_[group]) {
        if (display) {
            display->EmulationScrollAmountChanged();
        }
    }
}

// Displays that show an emulated surface's displays follow the mode as the
// emulated controls do.
void VNL_DriverLayer::EmulationModeChanged() {
    // A generic lambda, so one body walks both control lists and display lists. Empty slots and
    // controls without an action are skipped.
    const auto tellActions = [](auto& groups) {
        for (auto& group : groups) {
            for (auto& control : group) {
                if (control && control->Action()) {
                    control->Action()->EmulationModeChanged();
                }
            }
        }
    };
    tellActions(controlGroups_);
    tellActions(displayGroups_);
}

void VNL_DriverLayer::CheckForExternalDisplayUpdate(const std::uint8_t* bytes,
                                                    std::uint32_t length) {
    // Bounded by both the declared and the built group count. Within a group the search stops at
    // the first display that accepts the bytes, but later groups are still offered them.
    for (std::uint32_t g = 0; g < NumDisplayGroups() && g < displayGroups_.size(); ++g) {
        for (auto& display : displayGroups_[g]) {
            if (display && display->CheckForExternalDisplayUpdate(bytes, length)) {
                break;
            }
        }
    }
}

// Which encoders a name line covers is its action's business; every line that
// shows encoder names is redrawn, which leaves the others unchanged on the unit.
void VNL_DriverLayer::EncoderUserNameChanged(std::uint32_t, std::uint32_t) {
    // The group and control arguments are not used. Only the main display group is searched.
    const std::uint32_t group = MainDisplayGroup();
    if (group >= displayGroups_.size()) {
        return;
    }
    for (auto& display : displayGroups_[group]) {
        if (display && display->Action() &&
            display->Action()->ActionType() == kEncoderNameDisplayAction) {
            display->Display();
        }
    }
}

void VNL_DriverLayer::CreateControls() {
    // Appends, so group g lands at index g only when the list starts empty.
    for (std::uint32_t g = 0; g < NumGroups(); ++g) {
        controlGroups_.push_back(CreateGroup(g));
    }
}

void VNL_DriverLayer::CreateDisplays() {
    for (std::uint32_t g = 0; g < NumDisplayGroups(); ++g) {
        displayGroups_.push_back(CreateDisplayGroup(g));
    }
}

void VNL_DriverLayer::CheckForMissingGroups() {
    // Builds only the groups after those already present. An archive that stored 10 of 31 groups
    // gets groups 10 to 30 from the defaults.
    for (auto g = static_cast<std::uint32_t>(controlGroups_.size()); g < NumGroups(); ++g) {
        controlGroups_.push_back(CreateGroup(g));
    }
}

void VNL_DriverLayer::CheckForMissingDisplayGroups() {
    for (auto g = static_cast<std::uint32_t>(displayGroups_.size()); g < NumDisplayGroups(); ++g) {
        displayGroups_.push_back(CreateDisplayGroup(g));
    }
}

void VNL_DriverLayer::CreateControlsFromArchive(const vnl::plist::Dict& layerDictionary) {
    const vnl::plist::Array* groups = layerDictionary.array(vnl::common::VNL_Key_Groups);
    // Without the key no groups are built here, and CheckForMissingGroups has to build them all.
    if (!groups) {
        return;
    }
    // Stored groups past NumGroups are logged once and never read.
    if (groups->size() > NumGroups()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "VNL_DriverLayer: layer %u stores %zu control groups; groups from %u on "
                        "are ignored",
                        layerIndex_, groups->size(), NumGroups());
    }
    for (std::uint32_t g = 0; g < groups->size() && g < NumGroups(); ++g) {
        const vnl::plist::Array* group = (*groups)[g].array();
        if (!group) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverLayer: layer %u control group %u is not a list; it is "
                            "built from the defaults",
                            layerIndex_, g);
            // A non-list entry still gets a default group, so the groups that follow keep their
            // indices.
            controlGroups_.push_back(CreateGroup(g));
            continue;
        }
        controlGroups_.push_back(CreateGroupFromArchive(*group, g));
    }
}

void VNL_DriverLayer::CreateDisplaysFromArchive(const vnl::plist::Dict& layerDictionary) {
    const vnl::plist::Array* groups = layerDictionary.array(vnl::common::VNL_Key_Displays);
    if (!groups) {
        return;
    }
    if (groups->size() > NumDisplayGroups()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "VNL_DriverLayer: layer %u stores %zu display groups; groups from %u on "
                        "are ignored",
                        layerIndex_, groups->size(), NumDisplayGroups());
    }
    for (std::uint32_t g = 0; g < groups->size() && g < NumDisplayGroups(); ++g) {
        const vnl::plist::Array* group = (*groups)[g].array();
        if (!group) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverLayer: layer %u display group %u is not a list; it is "
                            "built from the defaults",
                            layerIndex_, g);
            displayGroups_.push_back(CreateDisplayGroup(g));
            continue;
        }
        displayGroups_.push_back(CreateDisplayGroupFromArchive(*group, g));
    }
}

VNL_DriverLayer::ControlList VNL_DriverLayer::CreateGroup(std::uint32_t group) {
    ControlList controls;
    const VNL_DriverControlInitData* rows = ControlInitDataForGroup(group);
    VNL_DriverStandardControls* creator = ControlCreator();
    if (!creator) {
        return controls;
    }
    // Stops at the per-group maximum or at the first unnamed row, whichever comes first.
    for (std::uint32_t i = 0; i < MaxControlsPerGroup() && HasName(rows, i); ++i) {
        controls.push_back(creator->CreateControlFromType(
            rows[i].kind, ControlName::FromTable(rows[i].name), PlaceOf(group, i, rows[i])));
    }
    return controls;
}

VNL_DriverLayer::DisplayList VNL_DriverLayer::CreateDisplayGroup(std::uint32_t group) {
    DisplayList displays;
    const VNL_DriverControlInitData* rows = DisplayInitDataForGroup(group);
    VNL_DriverStandardControls* creator = ControlCreator();
    if (!creator) {
        return displays;
    }
    for (std::uint32_t i = 0; i < MaxDisplaysPerGroup() && HasName(rows, i); ++i) {
        displays.push_back(creator->CreateDisplayFromType(
            rows[i].kind, ControlName::FromTable(rows[i].name), PlaceOf(group, i, rows[i])));
    }
    return displays;
}

// A stored control that cannot be made (not a dictionary, unknown type) is
// replaced by the default control of its place, so that the unit's control
// still works; entries beyond the unit's controls are dropped.
VNL_DriverLayer::ControlList VNL_DriverLayer::CreateGroupFromArchive(const vnl::plist::Array& array,
                                                                     std::uint32_t group) {
    ControlList controls;
    const VNL_DriverControlInitData* rows = ControlInitDataForGroup(group);
    VNL_DriverStandardControls* creator = ControlCreator();
    // Without a table there is no row to tie a stored entry to, so the group stays empty.
    if (!creator || !rows) {
        return controls;
    }
    const std::uint32_t maximum = MaxControlsPerGroup();
    std::uint32_t i = 0;
    // Three bounds apply: stored entries, the per-group maximum and named table rows. With 10
    // stored entries and 8 named rows the loop stops at 8, and the surplus is logged below.
    for (; i < array.size() && i < maximum && HasName(rows, i); ++i) {
        const ControlPlace place = PlaceOf(group, i, rows[i]);
        std::unique_ptr<VNL_DriverControl> control;
        if (const vnl::plist::Dict* stored = array[i].dict()) {
            control = creator->CreateControlFromArchive(*stored, place);
        }
        if (control) {
            // Only archive-built controls take the table name here; the default path passes it to
            // the creator instead.
            control->ShareTableName(rows[i].name);
        }
        if (!control) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverLayer: layer %u control (%u, %u) is unreadable; it is "
                            "built from the defaults",
                            layerIndex_, group, i);
            // Any stored entry that fails, whether it is not a dictionary or the creator returns
            // null, is replaced by the row's default control at the same place.
            control = creator->CreateControlFromType(rows[i].kind,
                                                     ControlName::FromTable(rows[i].name), place);
        }
        controls.push_back(std::move(control));
    }
    if (i < array.size()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "VNL_DriverLayer: layer %u control group %u stores %zu controls; only %u "
                        "exist",
                        layerIndex_, group, array.size(), i);
    }
    // Entries the archive lacked are completed from the table, up to the device's group size. With
    // 5 stored entries, 8 named rows and a device size of 6, entries 0 to 4 come from the archive,
    // 5 from the defaults, and rows 6 and 7 are not built.
    const std::uint32_t deviceMaximum =
        DeviceMaximum(&VNL_Driver_Constants::MaxControlsPerGroup, maximum);
    for (; i < deviceMaximum && i < maximum && HasName(rows, i); ++i) {
        controls.push_back(creator->CreateControlFromType(
            rows[i].kind, ControlName::FromTable(rows[i].name), PlaceOf(group, i, rows[i])));
    }
    return controls;
}

VNL_DriverLayer::DisplayList VNL_DriverLayer::CreateDisplayGroupFromArchive(
    const vnl::plist::Array& array, std::uint32_t group) {
    DisplayList displays;
    const VNL_DriverControlInitData* rows = DisplayInitDataForGroup(group);
    VNL_DriverStandardControls* creator = ControlCreator();
    if (!creator || !rows) {
        return displays;
    }
    const std::uint32_t maximum = MaxDisplaysPerGroup();
    std::uint32_t i = 0;
    // The same three bounds as for controls.
    for (; i < array.size() && i < maximum && HasName(rows, i); ++i) {
        const ControlPlace place = PlaceOf(group, i, rows[i]);
        std::unique_ptr<VNL_DriverDisplayControl> display;
        if (const vnl::plist::Dict* stored = array[i].dict()) {
            display = creator->CreateDisplayFromArchive(*stored, place);
        }
        if (display) {
            display->ShareTableName(rows[i].name);
        }
        // A display that cannot be read from its stored entry is replaced by the row's default
        // display.
        if (!display) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverLayer: layer %u display (%u, %u) is unreadable; it is "
                            "built from the defaults",
                            layerIndex_, group, i);
            display = creator->CreateDisplayFromType(rows[i].kind,
                                                     ControlName::FromTable(rows[i].name), place);
        }
        displays.push_back(std::move(display));
    }
    if (i < array.size()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "VNL_DriverLayer: layer %u display group %u stores %zu displays; only %u "
                        "exist",
                        layerIndex_, group, array.size(), i);
    }
    const std::uint32_t deviceMaximum =
        DeviceMaximum(&VNL_Driver_Constants::MaxDisplaysPerGroup, maximum);
    // Completion stops at the device's display-group size, the layer maximum or the first unnamed
    // row.
    for (; i < deviceMaximum && i < maximum && HasName(rows, i); ++i) {
        displays.push_back(creator->CreateDisplayFromType(
            rows[i].kind, ControlName::FromTable(rows[i].name), PlaceOf(group, i, rows[i])));
    }
    return displays;
}

void VNL_DriverLayer::UpdateControlsInGroup(std::uint32_t group) {
    if (group >= controlGroups_.size()) {
        return;
    }
    for (auto& control : controlGroups_[group]) {
        // Only controls that respond to MIDI and can be displayed now are activated. The others
        // are left as they are, not deactivated.
        if (control && control->RespondsToMIDI() && control->IsCurrentlyDisplayable()) {
            control->Activate();
        }
    }
}

void VNL_DriverLayer::UpdateDisplaysInGroup(std::uint32_t group) {
    if (group >= displayGroups_.size()) {
        return;
    }
    // Every display in the group is activated, with no filter.
    for (auto& display : displayGroups_[group]) {
        if (display) {
            display->Activate();
        }
    }
}

void VNL_DriverLayer::DeactivateDisplaysInGroup(std::uint32_t group) {
    if (group >= displayGroups_.size()) {
        return;
    }
    // Every display in the group is deactivated.
    for (auto& display : displayGroups_[group]) {
        if (display) {
            display->Deactivate();
        }
    }
}

void VNL_DriverLayer::DeactivateControlsInGroup(std::uint32_t group) {
    if (group >= controlGroups_.size()) {
        return;
    }
    // Every control is deactivated, including those the update pass skipped.
    for (auto& control : controlGroups_[group]) {
        if (control) {
            control->Deactivate();
        }
    }
}
