/*
 * Offers two radio buttons, no emulation or emulation, and a combo box whose item data holds a
 * VNLDisplayEmulationAction source value. A change to either control goes through
 * handleActionParameterChange to updateActionWithDataFromSender. That method puts a new emulation
 * action built from the combo's current data into the container, or clears the action.
 * updateForNewAction sets both controls from the held action.
 */
#include "app/inspector/VNLLCDDisplayEmulationActionEditorView.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"

namespace vnl::inspector {

VNLLCDDisplayEmulationActionEditorView::VNLLCDDisplayEmulationActionEditorView(
    InspectorController& inspector, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      emulationMatrix_(new QButtonGroup(this)),
      emulationPopup_(new QComboBox(this)) {
    auto* layout = new QVBoxLayout(this);
    for (const auto& [cell, title] : {std::pair{kNoEmulationCell, tr("No emulation")},
                                      std::pair{kEmulateCell, tr("Show the host's display")}}) {
        auto* radio = new QRadioButton(title, this);
        emulationMatrix_->addButton(radio, cell);
        layout->addWidget(radio);
    }
    // No-emulation is shown until updateForNewAction reflects a held action.
    emulationMatrix_->button(kNoEmulationCell)->setChecked(true);
    using Source = app::VNLDisplayEmulationAction;
    for (const auto& [source, title] :
         {std::pair{Source::kLine1, tr("LCD Line 1")}, std::pair{Source::kLine2, tr("LCD Line 2")},
          std::pair{Source::kPotValues, tr("Pot Values")}}) {
        // The source is stored as item data. makeCustomEmulationDisplayAction reads it back with
        // toLongLong, and updateForNewAction looks it up with findData.
        emulationPopup_->addItem(title, QVariant::fromValue(source));
    }
    emulationPopup_->setAccessibleName(tr("Host display"));
    layout->addWidget(emulationPopup_);
    layout->addStretch(1);
    connect(emulationMatrix_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kEmulationMatrixTag); });
    // activated fires only on a user choice, not on the setCurrentIndex in updateForNewAction, so
    // showing an action reports no edit.
    connect(emulationPopup_, &QComboBox::activated, this,
            [this] { handleActionParameterChange(kEmulationPopupTag); });
}

std::int64_t VNLLCDDisplayEmulationActionEditorView::actionType() const {
    return app::ActionType::LCDDisplayEmulation;
}

std::unique_ptr<app::VNLAction>
VNLLCDDisplayEmulationActionEditorView::makeCustomEmulationDisplayAction() const {
    return std::make_unique<app::VNLLCDDisplayEmulationAction>(
        nullptr, emulationPopup_->currentData().toLongLong());
}

void VNLLCDDisplayEmulationActionEditorView::updateActionWithDataFromSender(int tag) {
    // Choosing a source implies emulating, so the emulate radio is checked before the action is
    // built. Any other tag except the radios' is ignored.
    if (tag == kEmulationPopupTag) {
        emulationMatrix_->button(kEmulateCell)->setChecked(true);
    } else if (tag != kEmulationMatrixTag) {
        return;
    }
    // Only the checked radio decides: with no emulation, the container's action is cleared
    // whatever the combo shows.
    action().setAction(emulationMatrix_->checkedId() == kEmulateCell
                           ? makeCustomEmulationDisplayAction()
                           : nullptr);
}

void VNLLCDDisplayEmulationActionEditorView::updateForNewAction() {
    const auto* emulation = dynamic_cast<const app::VNLDisplayEmulationAction*>(actionOfPaneType());
    emulationMatrix_->button(emulation ? kEmulateCell : kNoEmulationCell)->setChecked(true);
    // A source missing from the combo gives -1, and no action gives 0. The max below shows the
    // first item in both cases.
    const int item =
        emulation ? emulationPopup_->findData(QVariant::fromValue(emulation->displaySource())) : 0;
    emulationPopup_->setCurrentIndex(std::max(item, 0));
}

}  // namespace vnl::inspector
