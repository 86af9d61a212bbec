/*
 * Shows a check box that turns jog-wheel emulation on or off and, only while the selected keyset's
 * emulation mode equals kEmulationC, a jog speed slider. User edits arrive through
 * handleActionParameterChange with a tag and reach updateActionWithDataFromSender, which puts a
 * new jog emulation action into the container or clears it. updateForNewAction reads the held
 * action back into the controls. It also runs on each VNLEmulChg notification, so the slider row
 * appears or hides when the emulation mode changes.
 */
#include "app/inspector/VNLEmulationJogActionEditorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

namespace {

// Compared with selectedKeysetEmulationMode(). Only in this mode is the slider shown and its value
// stored in the action.
constexpr std::uint64_t kEmulationC = 3;
// The speed every new action gets outside mode kEmulationC, where the slider is hidden.
constexpr std::uint32_t kPlainSpeed = 1;

}  // namespace

VNLEmulationJogActionEditorView::VNLEmulationJogActionEditorView(InspectorController& inspector,
                                                                 QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      emulationCheckBox_(new QCheckBox(tr("Emulate the jog wheel"), this)),
      modeCControlContainer_(new QWidget(this)),
      modeCSpeedSlider_(new QSlider(Qt::Horizontal, modeCControlContainer_)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(emulationCheckBox_);
    auto* speed = new QHBoxLayout(modeCControlContainer_);
    speed->setContentsMargins(0, 0, 0, 0);
    speed->addWidget(new QLabel(tr("Jog speed:"), modeCControlContainer_));
    modeCSpeedSlider_->setRange(kMinSpeed, kMaxSpeed);
    modeCSpeedSlider_->setAccessibleName(tr("Jog speed"));
    speed->addWidget(modeCSpeedSlider_, 1);
    layout->addWidget(modeCControlContainer_);
    layout->addStretch(1);
    connect(emulationCheckBox_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kEmulationCheckBoxTag); });
    connect(modeCSpeedSlider_, &QSlider::valueChanged, this, [this] {
        // While the thumb is dragged, each step is skipped, and the sliderReleased connection
        // below reports the final value once. Changes made without dragging are reported at once.
        if (!modeCSpeedSlider_->isSliderDown()) {
            handleActionParameterChange(kSpeedSliderTag);
        }
    });
    connect(modeCSpeedSlider_, &QSlider::sliderReleased, this,
            [this] { handleActionParameterChange(kSpeedSliderTag); });
    // The observation is kept in a member. Each emulation-change notification re-reads the action
    // and re-evaluates the slider row's visibility.
    emulationObservation_ = inspector.notifications().addObserver<shell::notification::VNLEmulChg>(
        [this](const shell::notification::VNLEmulChg&) { updateForNewAction(); });
    // The row starts hidden unless the current keyset is already in mode kEmulationC.
    modeCControlContainer_->setVisible(emulatesModeC());
}

std::int64_t VNLEmulationJogActionEditorView::actionType() const {
    return app::ActionType::JogEmulation;
}

bool VNLEmulationJogActionEditorView::emulatesModeC() const {
    return selectedKeysetEmulationMode() == kEmulationC;
}

std::unique_ptr<app::VNLAction> VNLEmulationJogActionEditorView::makeNewEmulationAction() const {
    // With the slider at 7 in mode kEmulationC the action gets speed 7. In any other mode it gets
    // kPlainSpeed (1), whatever the slider shows.
    const auto speed =
        emulatesModeC() ? static_cast<std::uint32_t>(modeCSpeedSlider_->value()) : kPlainSpeed;
    return std::make_unique<app::VNLJogEmulationAction>(nullptr, speed);
}

void VNLEmulationJogActionEditorView::updateActionWithDataFromSender(int tag) {
    // Moving the slider implies emulation, so the box is ticked before the action is built. A
    // click on the box keeps the state it just took, and any other tag changes nothing.
    if (tag == kSpeedSliderTag) {
        emulationCheckBox_->setChecked(true);
    } else if (tag != kEmulationCheckBoxTag) {
        return;
    }
    // Unticked clears the container's action. Ticked replaces it with a fresh action whose speed
    // comes only from the current slider and mode.
    action().setAction(emulationCheckBox_->isChecked() ? makeNewEmulationAction() : nullptr);
}

void VNLEmulationJogActionEditorView::updateForNewAction() {
    const auto* jog = dynamic_cast<const app::VNLJogEmulationAction*>(actionOfPaneType());
    emulationCheckBox_->setChecked(jog != nullptr);
    if (jog && emulatesModeC()) {
        // Blocks valueChanged so that showing the stored speed is not reported back as a user
        // edit.
        const QSignalBlocker quiet(modeCSpeedSlider_);
        modeCSpeedSlider_->setValue(static_cast<int>(jog->jogSpeed()));
    }
    modeCControlContainer_->setVisible(emulatesModeC());
}

}  // namespace vnl::inspector
