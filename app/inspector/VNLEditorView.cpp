/*
 * Keeps the inspector frame's outlets in step with the current control. Every outlet is a QPointer
 * that may be null, so each setter writes only to an outlet that is set and still alive. A
 * lock-state notification stores the lock flag and greys or restores the frame's direct children,
 * and every tab selection applies that flag again afterwards.
 */
#include "app/inspector/VNLEditorView.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

namespace {

// Each occurrence in a description becomes a line break: "Play | Stop" shows as two lines.
constexpr char kLineSeparator[] = " | ";
constexpr std::int64_t kLowByte = 0xFF;

}  // namespace

VNLEditorView::VNLEditorView(shell::NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent) {
    // The lambda captures this and runs for every posted lock change from construction on; the
    // observation itself is kept in lockObservation_.
    lockObservation_ = notifications.addObserver<shell::notification::VNLLockStateChange>(
        [this](const shell::notification::VNLLockStateChange& posted) {
            locked_ = posted.locked;
            applyLockState();
        });
}

void VNLEditorView::applyLockState() {
    // Only direct children are toggled; Qt disables a widget's descendants along with it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(!locked_);
    }
}

void VNLEditorView::setActionDescriptor(const std::string& text) {
    if (!actionDescriptorField_) {
        return;
    }
    QString shown = QString::fromStdString(text);
    shown.replace(kLineSeparator, "\n");
    actionDescriptorField_->setText(shown);
}

void VNLEditorView::selectActionEditor(int index) {
    if (editorTabs_) {
        editorTabs_->setCurrentIndex(index);
    }
    // The lock state is applied again after the switch, even when no tab view is set.
    applyLockState();
}

void VNLEditorView::selectActionEditorWithIdentifier(const QString& identifier) {
    if (editorTabs_) {
        editorTabs_->selectTabWithIdentifier(identifier);
    }
    applyLockState();
}

void VNLEditorView::setLatched(bool latched) {
    if (latchedCheckbox_) {
        latchedCheckbox_->setChecked(latched);
    }
}

// The picker shows one colour at a time: the one its selector names.
bool VNLEditorView::pickerShows(int selectorTag, std::int64_t code) {
    // Returns false without a picker or selector, or while the selector names the other colour,
    // and callers then fall back to the colour grids. Only the low byte reaches the picker: 0x1234
    // gives 0x34.
    if (!hiResColorEditor_ || !onOffColorMatrix_ || onOffColorMatrix_->checkedId() != selectorTag) {
        return false;
    }
    hiResColorEditor_->updateColor(static_cast<std::uint8_t>(code & kLowByte));
    return true;
}

void VNLEditorView::setOnColor(std::int64_t code) {
    if (pickerShows(kOnColorTag, code)) {
        return;
    }
    // The grid is changed only when its current selection differs from the code.
    if (onColorEditor_ && onColorEditor_->selectedTag() != code) {
        onColorEditor_->selectCellWithTag(code);
    }
}

void VNLEditorView::setOffColor(std::int64_t code) {
    if (pickerShows(kOffColorTag, code)) {
        return;
    }
    if (offColorEditor_ && offColorEditor_->selectedTag() != code) {
        offColorEditor_->selectCellWithTag(code);
    }
}

void VNLEditorView::setEmulationUnavailable(const QString& reason) {
    if (!emulationPane_ || !emulationNotice_) {
        return;
    }
    // The one reason drives all three: a non-empty text shows the notice and greys the pane, and
    // an empty text hides the notice and enables the pane.
    emulationNotice_->setText(reason);
    emulationNotice_->setVisible(!reason.isEmpty());
    emulationPane_->setEnabled(reason.isEmpty());
}

}  // namespace vnl::inspector
