#include "app/shell/PreferencesSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vnl::shell {

namespace {

constexpr int kAddressFieldDigits = 3;
constexpr int kPortFieldDigits = 5;

QLineEdit* digitField(QWidget* parent, int digits, const QString& accessibleName) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(digits);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    field->setAccessibleName(accessibleName);
    return field;
}

}  // namespace

PreferencesSheet::PreferencesSheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Preferences"));
    setWindowModality(Qt::WindowModal);

    auto* address = new QHBoxLayout;
    for (std::size_t i = 0; i < ipAddressFields.size(); ++i) {
        ipAddressFields[i] =
            digitField(this, kAddressFieldDigits, tr("Address part %1").arg(i + 1));
        address->addWidget(ipAddressFields[i]);
        if (i + 1 < ipAddressFields.size()) {
            address->addWidget(new QLabel(".", this));
        }
    }
    ethernetPortField = digitField(this, kPortFieldDigits, tr("Port"));

    standaloneKDCheckBox = new QCheckBox(tr("KD expander stand-alone"), this);
    standaloneKDWCheckBox = new QCheckBox(tr("KDW expander stand-alone"), this);
    kdw2CheckBox = new QCheckBox(tr("KDW2 expander stand-alone"), this);
    standaloneKyCheckBox = new QCheckBox(tr("24-channel unit stand-alone"), this);

    hardwareStyleRadioGroup = new QButtonGroup(this);
    auto* dark = new QRadioButton(tr("Dark finish"), this);
    auto* silver = new QRadioButton(tr("Silver finish"), this);
    hardwareStyleRadioGroup->addButton(dark, 0);
    hardwareStyleRadioGroup->addButton(silver, 1);
    auto* finish = new QHBoxLayout;
    finish->addWidget(dark);
    finish->addWidget(silver);

    messageLabel = new QLabel(this);
    messageLabel->setWordWrap(true);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto* form = new QFormLayout;
    form->addRow(tr("Tessel address:"), address);
    form->addRow(tr("Tessel port:"), ethernetPortField);
    form->addRow(tr("Hardware:"), finish);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box :
         {standaloneKDCheckBox, standaloneKDWCheckBox, kdw2CheckBox, standaloneKyCheckBox}) {
        layout->addWidget(box);
    }
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);
}

}  // namespace vnl::shell
