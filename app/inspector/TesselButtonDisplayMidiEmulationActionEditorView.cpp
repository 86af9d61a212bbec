/*
 * Offers three radio buttons in a button group whose ids are the mode values: None, a native MIDI
 * display and an emulated-host display. The third button's label and visibility follow the
 * selected keyset's emulation mode, refreshed at construction and on each emulation-change
 * notification; it keeps its space while hidden so the layout does not shift. A click stores the
 * chosen mode and puts a new action of that mode in the container, or none for None, and
 * updateForNewAction reads the held action's mode back into the buttons.
 */
#include "app/inspector/TesselButtonDisplayMidiEmulationActionEditorView.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/VNLActionTypes.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

namespace {

constexpr std::uint64_t kEmulationA = 1;

}  // namespace

TesselButtonDisplayMidiEmulationActionEditorView::TesselButtonDisplayMidiEmulationActionEditorView(
    InspectorController& inspector, QWidget* parent)
    : VNLActionEditorView(inspector, parent), midiTypeMatrix_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (const auto& [mode, title] :
         {std::pair{kNone, tr("None")}, std::pair{kNativeMIDI, tr("Native MIDI Display")},
          std::pair{kEmulatedHost, QString()}}) {
        auto* cell = new QRadioButton(title, this);
        QSizePolicy policy = cell->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        cell->setSizePolicy(policy);
        midiTypeMatrix_->addButton(cell, static_cast<int>(mode));
        layout->addWidget(cell);
    }
    layout->addStretch(1);
    selectCell(kNone);
    connect(midiTypeMatrix_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kMidiTypeMatrixTag); });
    emulationObservation_ = inspector.notifications().addObserver<shell::notification::VNLEmulChg>(
        [this](const shell::notification::VNLEmulChg&) { handleEmulationModeChange(); });
    handleEmulationModeChange();
}

std::int64_t TesselButtonDisplayMidiEmulationActionEditorView::actionType() const {
    return app::ActionType::ButtonDisplayMidiEmulation;
}

void TesselButtonDisplayMidiEmulationActionEditorView::showEmulatedHostCell(bool shown) {
    QAbstractButton* cell = midiTypeMatrix_->button(static_cast<int>(kEmulatedHost));
    cell->setVisible(shown);
    // Shown only while the keyset emulates a host, and enabled only when the pane is also
    // unlocked.
    cell->setEnabled(shown && !locked());
}

void TesselButtonDisplayMidiEmulationActionEditorView::selectCell(std::uint64_t mode) {
    QAbstractButton* cell = midiTypeMatrix_->button(static_cast<int>(mode));
    (cell ? cell : midiTypeMatrix_->button(static_cast<int>(kNone)))->setChecked(true);
}

void TesselButtonDisplayMidiEmulationActionEditorView::handleEmulationModeChange() {
    const std::uint64_t emulation = selectedKeysetEmulationMode();
    // Mode 0 means no emulation: the label keeps its old text and the button is hidden. Mode 1
    // gives the label "A" and any other nonzero mode gives "B".
    if (emulation != 0) {
        midiTypeMatrix_->button(static_cast<int>(kEmulatedHost))
            ->setText(QString("Emulate Mode %1 Display").arg(emulation == kEmulationA ? "A" : "B"));
    }
    showEmulatedHostCell(emulation != 0);
}

// Every choice makes a new action, also of the mode already held.
void TesselButtonDisplayMidiEmulationActionEditorView::updateActionWithDataFromSender(int tag) {
    // Any tag other than the matrix tag clears the container's action.
    if (tag != kMidiTypeMatrixTag) {
        action().setAction(nullptr);
        return;
    }
    // checkedId() is -1 when no button is checked; clamping to 0 turns that into None.
    mode_ = static_cast<std::uint64_t>(std::max(midiTypeMatrix_->checkedId(), 0));
    action().setAction(mode_ != kNone
                           ? std::make_unique<app::TesselButtonDisplayMidiEmulationAction>(
                                 nullptr, static_cast<std::uint32_t>(mode_))
                           : nullptr);
}

void TesselButtonDisplayMidiEmulationActionEditorView::updateForNewAction() {
    const auto* label =
        dynamic_cast<const app::TesselButtonDisplayMidiEmulationAction*>(actionOfPaneType());
    if (!label) {
        // A missing action, or one of another type, selects None but leaves mode_ and the emulated
        // button's visibility as they were.
        selectCell(kNone);
        return;
    }
    // Visibility is refreshed from the current keyset before the stored mode is selected.
    showEmulatedHostCell(selectedKeysetEmulationMode() != 0);
    mode_ = label->mode();
    selectCell(mode_);
}

}  // namespace vnl::inspector
