/*
 * Shows one check box that adds or removes the timecode display emulation action of the inspected
 * control, labelled with the keyset's emulation mode. Clicks report with kEmulationCheckBoxTag.
 * updateForNewAction relabels and re-checks the box; it also runs at the end of construction, so
 * the box is right before it is first shown.
 */
#include "app/inspector/VNLTimecodeDisplayEmulationActionEditorView.h"

#include <QVBoxLayout>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"

namespace vnl::inspector {

namespace {

constexpr std::uint64_t kEmulationA = 1;

}  // namespace

VNLTimecodeDisplayEmulationActionEditorView::VNLTimecodeDisplayEmulationActionEditorView(
    InspectorController& inspector, QWidget* parent)
    : VNLActionEditorView(inspector, parent), emulationCheckBox_(new QCheckBox(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(emulationCheckBox_);
    layout->addStretch(1);
    // clicked fires for user clicks but not for the setChecked in updateForNewAction, so
    // refreshing the pane does not write the action back.
    connect(emulationCheckBox_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kEmulationCheckBoxTag); });
    updateForNewAction();
}

std::int64_t VNLTimecodeDisplayEmulationActionEditorView::actionType() const {
    return app::ActionType::TimecodeDisplayEmulation;
}

void VNLTimecodeDisplayEmulationActionEditorView::updateActionWithDataFromSender(int tag) {
    if (tag != kEmulationCheckBoxTag) {
        return;
    }
    action().setAction(emulationCheckBox_->isChecked()
                           ? std::make_unique<app::VNLTimecodeDisplayEmulationAction>(nullptr)
                           : nullptr);
}

void VNLTimecodeDisplayEmulationActionEditorView::updateForNewAction() {
    // Only mode 1 is labelled A; any other mode value is labelled B.
    const bool modeA = selectedKeysetEmulationMode() == kEmulationA;
    emulationCheckBox_->setText(
        QString("Emulation Mode %1 Timecode Display").arg(modeA ? "A" : "B"));
    emulationCheckBox_->setChecked(actionOfPaneType() != nullptr);
}

}  // namespace vnl::inspector
