#include "app/shell/SettingsSheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vnl::shell {

SettingsSheet::SettingsSheet(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    messageLabel = new QLabel(this);
    messageLabel->setWordWrap(true);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
}

// Its owner is made the active window first: opened while another window
// of ours was active (the inspector, whose menu bar chose it), the sheet got
// the keyboard from the window manager but Qt kept sending the keys to the
// owner it blocks, where they were lost; from its owner it takes them as
// any dialog does. The field's text selected: digits typed replace it, as
// in a field the user tabs into, where appended they would only fill a
// full field.
void SettingsSheet::begin(QLineEdit& first) {
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        if (QApplication::activeWindow() != owner) {
            owner->activateWindow();
        }
    }
    open();
    first.setFocus(Qt::TabFocusReason);
    first.selectAll();
}

QLineEdit* SettingsSheet::digitField(int digits, const QString& accessibleName) {
    auto* field = new QLineEdit(this);
    field->setMaxLength(digits);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    field->setAccessibleName(accessibleName);
    return field;
}

void SettingsSheet::finishLayout(QBoxLayout& layout) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout.addWidget(messageLabel);
    layout.addLayout(buttons);
}

}  // namespace vnl::shell
