/*
 * Edits a text action for an LCD line: a check box turns it on or off and a line edit holds its
 * text. Both report through handleActionParameterChange. updateActionWithDataFromSender then
 * replaces the container's action with a new text action carrying the field's text, or clears it.
 * updateForNewAction copies the held action back into both controls.
 */
#include "app/inspector/VNLLCDDisplayTextActionEditorView.h"

#include <QVBoxLayout>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLLCDDisplayTextAction.h"

namespace vnl::inspector {

VNLLCDDisplayTextActionEditorView::VNLLCDDisplayTextActionEditorView(InspectorController& inspector,
                                                                     QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      textCheckBox_(new QCheckBox(tr("Show text"), this)),
      textField_(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textCheckBox_);
    textField_->setAccessibleName(tr("Text"));
    layout->addWidget(textField_);
    layout->addStretch(1);
    connect(textCheckBox_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kTextCheckBoxTag); });
    // One edit when the user is done with the field, not one per key.
    connect(textField_, &QLineEdit::editingFinished, this, [this] {
        // isModified skips an editingFinished from focus loss or Return without a change. Clearing
        // the flag first keeps a second Return on the same text from reporting again.
        if (textField_->isModified()) {
            textField_->setModified(false);
            handleActionParameterChange(kTextFieldTag);
        }
    });
}

std::int64_t VNLLCDDisplayTextActionEditorView::actionType() const {
    return app::ActionType::LCDDisplayText;
}

void VNLLCDDisplayTextActionEditorView::updateActionWithDataFromSender(int tag) {
    if (tag == kTextFieldTag) {
        // Typing text implies showing it, so the box is ticked before the action is built.
        textCheckBox_->setChecked(true);
    } else if (tag != kTextCheckBoxTag) {
        return;
    }
    // Unticked clears the action, but the field keeps its text for a later re-tick.
    action().setAction(textCheckBox_->isChecked() ? std::make_unique<app::VNLLCDDisplayTextAction>(
                                                        nullptr, textField_->text().toStdString())
                                                  : nullptr);
}

void VNLLCDDisplayTextActionEditorView::updateForNewAction() {
    const auto* text = dynamic_cast<const app::VNLDisplayTextAction*>(actionOfPaneType());
    textCheckBox_->setChecked(text != nullptr);
    // An action without text shows an empty field.
    textField_->setText(text ? QString::fromStdString(text->text().value_or("")) : QString());
    // Reset so that text shown from the action is not taken as a user edit at the next
    // editingFinished.
    textField_->setModified(false);
}

}  // namespace vnl::inspector
