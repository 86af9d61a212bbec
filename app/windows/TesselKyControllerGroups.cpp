// The 24-channel unit window's LCD-key groups: picking positions, the group
// commands, the two sheets and the copy into other banks.

#include <charconv>

#include "app/model/TesselKyLayerSnapshot.h"
#include "app/model/TesselLayer.h"
#include "app/model/TesselMessenger.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLLCDButtonDisplayControl.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/windows/ButtonCopySheet.h"
#include "app/windows/CreateGroupSheet.h"
#include "app/windows/TesselKyController.h"
#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

namespace {

// A member as the layer stores it (decimal text); none when it is no LCD key
// of the unit (a stored or imported keyset may hold anything).
std::optional<std::int64_t> memberButton(const std::string& text) {
    // Reads the member as decimal text with std::from_chars, starting from -1 so that a failed
    // parse never yields a valid button.
    std::int64_t button = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), button);
    // The whole text must be consumed, so "12a" or an empty string is rejected, and the value must
    // lie in 0..239 (10 banks of 24 keys); "50" passes as bank 2, position 2.
    if (error != std::errc() || end != text.data() + text.size() || button < 0 ||
        button >= TesselKyController::kBanks * TesselKyController::kButtonsPerBank) {
        return std::nullopt;
    }
    return button;
}

}  // namespace

// Positions outside 0..23 give nullptr, and so does a selector whose widget has been destroyed,
// because QPointer then holds null. Every caller checks the result before drawing.
GroupSelectorButton* TesselKyController::selector(std::int64_t position) const {
    return position >= 0 && position < kButtonsPerBank
               ? selectors_[static_cast<std::size_t>(position)].data()
               : nullptr;
}

// Indexes the array directly, so the caller must pass a bank in 0..kBanks-1.
const std::set<std::int64_t>& TesselKyController::pickedIn(std::int64_t bank) const {
    return picked_[static_cast<std::size_t>(bank)];
}

// Records a pick only in the shown bank and leaves the selector's look alone. Re-picking a
// position or unpicking one that isn't picked changes nothing, because the picks are kept in a
// set.
void TesselKyController::pick(std::int64_t position, bool picked) {
    if (position < 0 || position >= kButtonsPerBank) {
        return;
    }
    auto& bank = picked_[static_cast<std::size_t>(bank_)];
    if (picked) {
        bank.insert(position);
    } else {
        bank.erase(position);
    }
}

// A pick in any bank counts, not only in the shown one.
bool TesselKyController::lcdButtonsAreSelected() const {
    for (const auto& bank : picked_) {
        if (!bank.empty()) {
            return true;
        }
    }
    return false;
}

// Counts picks across all banks, so one key in bank 0 and one in bank 3 make two.
bool TesselKyController::twoOrMoreLCDButtonsAreSelected() const {
    std::size_t count = 0;
    for (const auto& bank : picked_) {
        count += bank.size();
    }
    return count >= 2;
}

// Only the shown bank has selector widgets, so only its picks are switched off on screen; the
// picks of the other banks are dropped without drawing.
void TesselKyController::clearPicks() {
    for (const std::int64_t position : picked_[static_cast<std::size_t>(bank_)]) {
        if (GroupSelectorButton* shown = selector(position)) {
            shown->setState(false);
        }
    }
    for (auto& bank : picked_) {
        bank.clear();
    }
}

// Unlike clearPicks, this also sends the keyset's groups to the driver.
void TesselKyController::deselectAllGroupSelectors() {
    clearPicks();
    sendGroups();
}

// Works in three passes: every selector's colour slot is cleared, members of the shown bank get
// their group's slot, then picks are lit on top.
void TesselKyController::updateGroupSelectors() {
    for (std::int64_t position = 0; position < kButtonsPerBank; ++position) {
        if (GroupSelectorButton* shown = selector(position)) {
            shown->showColorSlot(std::nullopt);
        }
    }
    const app::TesselKyButtonGroups* groups = editedGroups();
    for (std::int64_t group = 0; groups && group < groups->count(); ++group) {
        const std::int64_t slot = groups->colorOf(group);
        for (const std::string& member : groups->at(group)->members) {
            const auto button = memberButton(member);
            // Skips members that are not valid LCD keys and members of other banks; member 50 is
            // drawn only while bank 2 is shown.
            if (!button || *button / kButtonsPerBank != bank_) {
                continue;
            }
            if (GroupSelectorButton* shown = selector(*button % kButtonsPerBank)) {
                shown->showColorSlot(slot);
            }
        }
    }
    for (const std::int64_t position : picked_[static_cast<std::size_t>(bank_)]) {
        if (GroupSelectorButton* shown = selector(position)) {
            shown->setState(true);
        }
    }
}

// Clearing first makes the group's members replace the current picks. An unknown group leaves
// nothing picked, although the groups have still been sent.
void TesselKyController::selectGroup(std::int64_t group) {
    deselectAllGroupSelectors();
    const app::TesselKyButtonGroups* groups = editedGroups();
    const app::TesselKyButtonGroup* record = groups ? groups->at(group) : nullptr;
    if (!record) {
        return;
    }
    for (const std::string& member : record->members) {
        const auto button = memberButton(member);
        if (!button) {
            continue;
        }
        // A full data index splits into bank and position: 50 / 24 = 2 and 50 % 24 = 2.
        const std::int64_t bank = *button / kButtonsPerBank;
        const std::int64_t position = *button % kButtonsPerBank;
        picked_[static_cast<std::size_t>(bank)].insert(position);
        if (bank == bank_) {
            if (GroupSelectorButton* shown = selector(position)) {
                shown->setState(true);
            }
        }
    }
}

// Picks are dropped before the redraw, so after any group change no selector stays lit.
void TesselKyController::groupsDidChange() {
    clearPicks();
    updateGroupSelectors();
}

// Without a model or selected layer, no edit is stored, but the selectors, menus and driver are
// still refreshed.
void TesselKyController::changeGroups(const std::string& editName,
                                      const std::function<void(app::TesselLayer&)>& change,
                                      std::set<std::int64_t> wholeButtons) {
    app::TesselModelData* data = model();
    if (app::TesselLayer* layer = data ? data->selectedTesselLayer() : nullptr) {
        // The snapshot must be taken before `change` runs so that undo restores the earlier
        // groups, together with the content of `wholeButtons` when the edit overwrites whole
        // buttons.
        auto before = app::TesselKyLayerSnapshot::of(*layer, std::move(wholeButtons));
        change(*layer);
        // Hands the snapshot to the product controller, which stores the edit under `editName`.
        master().tesselKyLayerDidChange(std::move(before), editName);
    }
    groupsDidChange();
    master().updateTesselKyGroupMenus();
    sendGroups();
}

const app::TesselKyButtonGroups* TesselKyController::editedGroups() const {
    const app::TesselLayer* layer = model() ? model()->selectedTesselLayer() : nullptr;
    return layer ? &layer->buttonGroups() : nullptr;
}

// Nothing is sent without a selected layer or a messenger. The archive goes out with the selected
// keyset's index.
void TesselKyController::sendGroups() const {
    const app::TesselModelData* data = model();
    const app::TesselLayer* layer = data ? data->selectedTesselLayer() : nullptr;
    if (layer && master().tesselMessenger()) {
        master().tesselMessenger()->sendUpdateTesselKyGroupsMessage(layer->buttonGroups().archive(),
                                                                    data->selectedKeysetIndex());
    }
}

// When the button being grouped is the control shown in the inspector (data group 24, same index),
// the inspector is told to show it again.
void TesselKyController::addButtonToGroup(app::TesselLayer& layer, std::int64_t button,
                                          std::int64_t group) {
    layer.buttonGroups().addButton(button, group);
    const app::TesselModelData* data = model();
    if (data && data->selectedGroupIndex() == kLcdKeysData &&
        data->selectedControlIndex() == button) {
        master().notifications().post(shell::notification::VNLInspUpdate{kLcdKeysData, button},
                                      data->selectedLayer());
    }
}

// Turns each pick into the unit's full index, 24 × bank + position; bank 3, position 5 becomes 77.
void TesselKyController::addPicksToGroup(app::TesselLayer& layer, std::int64_t group) {
    for (std::int64_t bank = 0; bank < kBanks; ++bank) {
        for (const std::int64_t position : picked_[static_cast<std::size_t>(bank)]) {
            addButtonToGroup(layer, kButtonsPerBank * bank + position, group);
        }
    }
}

void TesselKyController::addSelectionToGroup(std::int64_t group) {
    changeGroups(kAddToGroupEdit,
                 [this, group](app::TesselLayer& layer) { addPicksToGroup(layer, group); });
}

void TesselKyController::createGroupFromSelectionWithName(const std::string& name) {
    // The new group's index is taken as count() - 1 right after create. If create fails, no picks
    // are added, but the edit still goes through changeGroups.
    changeGroups(kCreateGroupEdit, [this, &name](app::TesselLayer& layer) {
        app::TesselKyButtonGroups& groups = layer.buttonGroups();
        if (groups.create(name)) {
            addPicksToGroup(layer, groups.count() - 1);
        }
    });
}

void TesselKyController::removeSelectedButtonsFromGroups() {
    changeGroups(kRemoveFromGroupsEdit, [this](app::TesselLayer& layer) {
        app::TesselKyButtonGroups& groups = layer.buttonGroups();
        for (std::int64_t bank = 0; bank < kBanks; ++bank) {
            for (const std::int64_t position : picked_[static_cast<std::size_t>(bank)]) {
                const std::int64_t button = kButtonsPerBank * bank + position;
                // Each picked button leaves whichever group groupOf reports for it; buttons in no
                // group are skipped.
                if (const auto group = groups.groupOf(button)) {
                    groups.removeButton(button, *group);
                }
            }
        }
    });
}

void TesselKyController::deleteGroup(std::int64_t group) {
    changeGroups(kDeleteGroupEdit,
                 [group](app::TesselLayer& layer) { layer.buttonGroups().remove(group); });
}

// ---- Menu ------------------------------------------------------------------

bool TesselKyController::validateTesselKyMenuItem(std::int64_t tag) const {
    // Without a layer the count is 0, which disables every item that needs a group.
    const app::TesselKyButtonGroups* edited = editedGroups();
    const std::int64_t groups = edited ? edited->count() : 0;
    switch (tag) {
        case kCreateGroup:
            // Creating a group needs at least two picks, possibly in different banks, and room
            // below kMaxGroups.
            return twoOrMoreLCDButtonsAreSelected() &&
                   groups < static_cast<std::int64_t>(app::TesselKyButtonGroups::kMaxGroups);
        case kAddToGroup:
        case kRemoveFromGroups:
            return lcdButtonsAreSelected() && groups > 0;
        case kDeleteGroup:
        case kSelectGroup:
            return groups > 0;
        case kDeselectAll:
        case kCopyButtons:
            return lcdButtonsAreSelected();
        default:
            return false;
    }
}

// Only these four tags are acted on here; any other tag does nothing.
void TesselKyController::handleTesselKyMenuItems(std::int64_t tag) {
    switch (tag) {
        case kCreateGroup:
            showCreateGroupPanel();
            break;
        case kRemoveFromGroups:
            removeSelectedButtonsFromGroups();
            break;
        case kDeselectAll:
            deselectAllGroupSelectors();
            break;
        case kCopyButtons:
            showCopyButtonsSheet();
            break;
        default:
            break;
    }
}

// ---- Sheets ----------------------------------------------------------------

void TesselKyController::showCreateGroupPanel() {
    // The sheet returns the chosen name to the callback, which builds the group from the picks as
    // they are when the name arrives.
    createSheet_->beginNaming(
        [this](const std::string& name) { createGroupFromSelectionWithName(name); });
}

void TesselKyController::showCopyButtonsSheet() {
    // Passes the shown bank as the source; the sheet's completion hands the chosen banks and mode
    // to copyButtonsToBanks.
    copySheet_->beginChoosing(bank_,
                              [this](const std::set<std::int64_t>& banks, std::int64_t mode) {
                                  copyButtonsToBanks(banks, mode);
                              });
}

// Only the shown bank's picks are copied, and the shown bank itself and out-of-range banks are
// skipped. With bank_ = 1, picks {0, 5} and banks {1, 3}, the destinations are 72 and 77.
void TesselKyController::copyButtonsToBanks(const std::set<std::int64_t>& banks,
                                            std::int64_t mode) {
    std::set<std::int64_t> destinations;
    for (const std::int64_t bank : banks) {
        if (bank == bank_ || bank < 0 || bank >= kBanks) {
            continue;
        }
        for (const std::int64_t position : picked_[static_cast<std::size_t>(bank_)]) {
            destinations.insert(kButtonsPerBank * bank + position);
        }
    }
    plist::Dict buttons;
    plist::Dict displays;
    const auto copy = [&](app::TesselLayer& layer) {
        for (const std::int64_t destination : destinations) {
            // Maps each destination back to the same position in the shown bank: 77 % 24 = 5, so
            // the source is 24 + 5 = 29.
            const std::int64_t source = kButtonsPerBank * bank_ + destination % kButtonsPerBank;
            const auto* from = dynamic_cast<const app::VNLMultiColorButtonControl*>(
                layer.controlAt(kLcdKeysData, source));
            auto* to = dynamic_cast<app::VNLMultiColorButtonControl*>(
                layer.controlAt(kLcdKeysData, destination));
            // Pairs where either control is not a multi-colour button are left untouched.
            if (!from || !to) {
                continue;
            }
            // Group membership is copied in every mode, through addButtonToGroup so that the
            // inspector refreshes.
            if (from->memberOfGroup() != app::VNLMultiColorButtonControl::kNoGroup) {
                addButtonToGroup(layer, destination, from->memberOfGroup());
            }
            // Any mode other than 0 stops after the membership, so `buttons` and `displays` stay
            // empty.
            if (mode != kCopyWholeButtons) {
                continue;
            }
            // Both dictionaries are keyed by the destination's full index as decimal text, which
            // is the form the driver update receives.
            const std::string key = std::to_string(destination);
            to->copyMultiColorButton(*from);
            plist::Dict button;
            to->writeTo(button);
            buttons.set(key, std::move(button));
            const auto* shownFrom = dynamic_cast<const app::VNLLCDButtonDisplayControl*>(
                layer.displayAt(kKeyDisplaysData, source));
            auto* shownTo = dynamic_cast<app::VNLLCDButtonDisplayControl*>(
                layer.displayAt(kKeyDisplaysData, destination));
            // The display is copied only when both sides are LCD button displays; a button can be
            // sent without its display.
            if (shownFrom && shownTo) {
                shownTo->copyDisplay(*shownFrom);
                plist::Dict display;
                shownTo->writeTo(display);
                displays.set(key, std::move(display));
            }
        }
    };
    // The copy runs inside changeGroups, so the dictionaries are filled before the send below.
    // Destinations are kept for undo only when whole buttons are overwritten.
    changeGroups(kCopyButtonsEdit, copy,
                 mode == kCopyWholeButtons ? destinations : std::set<std::int64_t>{});
    app::TesselModelData* data = model();
    // Sent after the edit with the selected keyset and layer indexes, even when the dictionaries
    // are empty.
    if (data && master().tesselMessenger()) {
        master().tesselMessenger()->updateTesselKyLCDButtons(
            buttons, displays, data->selectedKeysetIndex(), data->selectedLayerIndex());
    }
}

}  // namespace vnl::surface
