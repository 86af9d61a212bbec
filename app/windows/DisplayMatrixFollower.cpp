/*
 * Keeps a matrix of display cells in step with selections and edits. The matrix tag and each
 * cell's tag map through the layout to a data display (addressOf), which both the selection check
 * and the text refresh use. Texts come from the model's display-matrix text for that address.
 * Selection notifications here only ever unselect a cell and never select one. For the 24-channel
 * unit's display type, all texts are also redrawn when the parameter or action bank changes.
 */
#include "app/windows/DisplayMatrixFollower.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/layout/ViewClass.h"

namespace vnl::surface {

namespace note = shell::notification;

DisplayMatrixFollower::DisplayMatrixFollower(const FollowContext& context, CellMatrix& matrix,
                                             std::int64_t displayType)
    : Follower(context), matrix_(matrix), displayType_(displayType) {
    observe<note::VNLSelectedGroupChange, note::VNLSelectionChange, note::VNLRemoteSelectionChange>(
        [this](const auto&) {
            // With no model data the selected control is null, which counts as another kind, so
            // the cell is unselected.
            const app::VNLModelData* data = model().model();
            if (isOtherKind(data ? data->selectedControl() : nullptr)) {
                matrix_.deselectCurrentCell();
            }
        });
    observe<note::VNLDisplaySelectionChange>(
        [this](const note::VNLDisplaySelectionChange& info) { followDisplaySelection(info); });
    observe<note::VNLRemoteDisplaySelectionChange>(
        [this](const note::VNLRemoteDisplaySelectionChange& info) { showRemoteEdit(info); });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this](const auto&) { showAllTexts(); });
    observe<note::VNLShowUserNameChange>(
        [this](const note::VNLShowUserNameChange& info) { showUserName(info); });
    if (displayType_ == ViewClass::kTesselKyLcdDisplayType) {
        // The 24-channel unit's name lines name the controls of its current banks.
        observe<note::VNLTesselKyParamBankChange, note::VNLTesselKyRemoteActionBankChange>(
            [this](const auto&) { showAllTexts(); });
    }
}

std::optional<app::DataAddress> DisplayMatrixFollower::addressOf(const MatrixCell& cell) const {
    return model().layout().onscreenDisplayGroupToDataDisplayGroup(matrix_.tag(), cell.tag());
}

bool DisplayMatrixFollower::isOtherKind(const app::VNLControl* control) const {
    return !control || control->vnlControlType() != displayType_;
}

void DisplayMatrixFollower::followDisplaySelection(
    const shell::notification::VNLDisplaySelectionChange& info) {
    // A display selection whose control is missing or of another type unselects the current cell
    // before the address check.
    if (isOtherKind(info.controlObject)) {
        matrix_.deselectCurrentCell();
    }
    const MatrixCell* selected = matrix_.selectedCell();
    if (!selected) {
        return;
    }
    const auto address = addressOf(*selected);
    // Example: with the selected cell mapping to group 5, display 2, a selection of group 5,
    // display 3 unselects it; a selected cell without a data address is unselected too.
    const app::DataAddress chosen{info.group, info.display};
    if (!address || *address != chosen) {
        matrix_.deselectCurrentCell();
    }
}

void DisplayMatrixFollower::showRemoteEdit(
    const shell::notification::VNLRemoteDisplaySelectionChange& info) {
    const auto onscreen =
        model().layout().modelDataDisplayGroupIDToOnscreenDisplayGroup(info.group, info.display);
    // Remote edits of displays that are off screen or placed in another on-screen group are
    // ignored.
    if (!onscreen || onscreen->group != matrix_.tag()) {
        return;
    }
    // When no cell carries the control's tag, nothing is redrawn.
    if (MatrixCell* cell = matrix_.cellWithTag(onscreen->control)) {
        showText(*cell);
    }
}

void DisplayMatrixFollower::showText(MatrixCell& cell) {
    if (const auto address = addressOf(cell)) {
        matrix_.setDisplayText(QString::fromStdString(model().displayMatrixText(*address)), cell);
    }
}

void DisplayMatrixFollower::showAllTexts() {
    // Cells are refreshed by index; cells without an address keep their text because showText
    // skips them.
    for (std::size_t i = 0; i < matrix_.cellCount(); ++i) {
        showText(*matrix_.cellAtIndex(i));
    }
}

void DisplayMatrixFollower::showUserName(const shell::notification::VNLShowUserNameChange& info) {
    // The shared helper maps each cell through this matrix's addressOf and writes any new text
    // into that cell's title.
    showRenamedCells(
        matrix_, info.controlObject, [this](const MatrixCell& cell) { return addressOf(cell); },
        [this](MatrixCell& cell, const QString& text) { matrix_.setDisplayText(text, cell); });
}

}  // namespace vnl::surface
