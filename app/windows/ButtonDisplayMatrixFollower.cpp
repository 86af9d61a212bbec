/*
 * Keeps one LCD-button matrix in step with the model through notifications. Each cell's data
 * address comes from the layout's on-screen-to-data mapping for the matrix tag and cell tag. That
 * address is then moved on by the current bank times kLcdButtonsPerBank. show() draws the
 * ButtonDisplayContent of that address. Layer, keyset and accepted bank changes redraw every cell,
 * and a remote edit redraws one cell. Selection changes clear the matrix's selected cell whenever
 * the selection is not this cell's display.
 */
#include "app/windows/ButtonDisplayMatrixFollower.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLNotifications.h"
#include "app/windows/ButtonDisplayContent.h"

namespace vnl::surface {

namespace note = shell::notification;

namespace {

bool isButtonDisplay(const app::VNLControl* control) {
    return control && control->vnlControlType() == app::ControlType::LCDButtonDisplay;
}

}  // namespace

ButtonDisplayMatrixFollower::ButtonDisplayMatrixFollower(const FollowContext& context,
                                                         CellMatrix& matrix)
    : Follower(context), matrix_(matrix) {
    // If the selected control is not an LCD-button display, or there is no model or no selection,
    // the matrix drops its selected cell.
    observe<note::VNLSelectedGroupChange, note::VNLSelectionChange, note::VNLRemoteSelectionChange>(
        [this](const auto&) {
            const app::VNLModelData* data = model().model();
            if (!isButtonDisplay(data ? data->selectedControl() : nullptr)) {
                matrix_.deselectCurrentCell();
            }
        });
    observe<note::VNLDisplaySelectionChange>(
        [this](const note::VNLDisplaySelectionChange& info) { followDisplaySelection(info); });
    observe<note::VNLRemoteDisplaySelectionChange>(
        [this](const note::VNLRemoteDisplaySelectionChange& info) { followRemoteEdit(info); });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this](const auto&) { showAll(); });
    observe<note::VNLEmulChg>([this](const auto&) { showEmulationLabels(); });
    observe<note::VNLShowUserNameChange>(
        [this](const note::VNLShowUserNameChange& info) { showUserName(info); });
    observe<note::VNLLanternBankChange>([this](const note::VNLLanternBankChange& info) {
        // Only banks that lcdBankOf accepts change bank_ and trigger a redraw; all others are
        // ignored.
        if (const auto bank = lcdBankOf(info.bank)) {
            bank_ = *bank;
            showAll();
        }
    });
}

std::optional<app::DataAddress> ButtonDisplayMatrixFollower::addressOf(
    const MatrixCell& cell) const {
    auto address =
        model().layout().onscreenDisplayGroupToDataDisplayGroup(matrix_.tag(), cell.tag());
    if (address) {
        // Bank 2 and mapped index 3 give index 3 + 2 × kLcdButtonsPerBank.
        address->index += bank_ * kLcdButtonsPerBank;
    }
    return address;
}

void ButtonDisplayMatrixFollower::show(MatrixCell& cell) {
    if (const auto address = addressOf(cell)) {
        ButtonDisplayContent::of(model().display(*address)).showOn(matrix_, cell);
    }
}

void ButtonDisplayMatrixFollower::showAll() {
    for (std::size_t i = 0; i < matrix_.cellCount(); ++i) {
        show(*matrix_.cellAtIndex(i));
    }
}

void ButtonDisplayMatrixFollower::followDisplaySelection(
    const shell::notification::VNLDisplaySelectionChange& info) {
    if (!isButtonDisplay(info.controlObject)) {
        matrix_.deselectCurrentCell();
    }
    const MatrixCell* selected = matrix_.selectedCell();
    // A selection in another bank leaves the selected cell as it is, unless the first check has
    // already cleared it.
    if (!selected || info.display / kLcdButtonsPerBank != bank_) {
        return;
    }
    const auto own =
        model().layout().onscreenDisplayGroupToDataDisplayGroup(matrix_.tag(), selected->tag());
    // The notified display is reduced to its index within its bank before it is compared with the
    // unshifted mapped index; a different group or index deselects.
    if (!own || own->group != info.group || own->index != info.display % kLcdButtonsPerBank) {
        matrix_.deselectCurrentCell();
    }
}

void ButtonDisplayMatrixFollower::followRemoteEdit(
    const shell::notification::VNLRemoteDisplaySelectionChange& info) {
    const auto onscreen =
        model().layout().modelDataDisplayGroupIDToOnscreenDisplayGroup(info.group, info.display);
    // Only edits that map onto this matrix's tag count, and only the cell whose tag equals the
    // mapped control is redrawn.
    if (!onscreen || onscreen->group != matrix_.tag()) {
        return;
    }
    if (MatrixCell* cell = matrix_.cellWithTag(onscreen->control)) {
        show(*cell);
    }
}

void ButtonDisplayMatrixFollower::showEmulationLabels() {
    for (std::size_t i = 0; i < matrix_.cellCount(); ++i) {
        MatrixCell& cell = *matrix_.cellAtIndex(i);
        const auto address = addressOf(cell);
        const auto label = address ? ButtonDisplayContent::emulationLabel(model().display(*address))
                                   : std::nullopt;
        // Cells without an emulation-mode label keep their current title.
        if (label) {
            matrix_.setTitleForCell(*label, cell);
        }
    }
}

void ButtonDisplayMatrixFollower::showUserName(
    const shell::notification::VNLShowUserNameChange& info) {
    // Renaming is handed the same banked address lookup that show() uses, plus a setter that
    // writes the cell's title.
    showRenamedCells(
        matrix_, info.controlObject, [this](const MatrixCell& cell) { return addressOf(cell); },
        [this](MatrixCell& cell, const QString& text) { matrix_.setTitleForCell(text, cell); });
}

}  // namespace vnl::surface
