/*
 * Builds the preferences dialog's widgets and layout. The address is four digit fields separated
 * by dot labels, followed by a port field. Four stand-alone check boxes and two finish radio
 * buttons follow, and the radio buttons are grouped so that their ids give the chosen finish. The
 * form rows come first and the check boxes go under them; finishLayout then appends the message
 * line and the buttons, so it must be called after every field is added. The sheet only holds
 * widgets, which the controller fills, checks and reads through the public pointers.
 */
#include "app/shell/PreferencesSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vnl::shell {

namespace {

// Each address field takes at most three decimal digits, as one dotted-decimal part such as 192
// needs.
constexpr int kAddressFieldDigits = 3;
// Five digits are enough for any port number up to 65535.
constexpr int kPortFieldDigits = 5;

}  // namespace

PreferencesSheet::PreferencesSheet(QWidget* parent) : SettingsSheet(parent) {
    setWindowTitle(tr("Preferences"));

    auto* address = new QHBoxLayout;
    // A dot label goes only between fields. With four fields i runs from 0 to 3 and a label
    // follows i = 0, 1 and 2, which gives three dots.
    for (std::size_t i = 0; i < ipAddressFields.size(); ++i) {
        ipAddressFields[i] = digitField(kAddressFieldDigits, tr("Address part %1").arg(i + 1));
        address->addWidget(ipAddressFields[i]);
        if (i + 1 < ipAddressFields.size()) {
            address->addWidget(new QLabel(".", this));
        }
    }
    ethernetPortField = digitField(kPortFieldDigits, tr("Port"));

    standaloneKDCheckBox = new QCheckBox(tr("KD expander stand-alone"), this);
    standaloneKDWCheckBox = new QCheckBox(tr("KDW expander stand-alone"), this);
    kdw2CheckBox = new QCheckBox(tr("KDW2 expander stand-alone"), this);
    standaloneKyCheckBox = new QCheckBox(tr("24-channel unit stand-alone"), this);

    hardwareStyleRadioGroup = new QButtonGroup(this);
    auto* dark = new QRadioButton(tr("Dark finish"), this);
    auto* silver = new QRadioButton(tr("Silver finish"), this);
    // Ids 0 and 1 are what the controller reads back through checkedId() and looks up through
    // button(), so this order has to match the model's finish values.
    hardwareStyleRadioGroup->addButton(dark, 0);
    hardwareStyleRadioGroup->addButton(silver, 1);
    auto* finish = new QHBoxLayout;
    finish->addWidget(dark);
    finish->addWidget(silver);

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
    // This is called last, so that the message line and the Cancel and OK row sit under the check
    // boxes.
    finishLayout(*layout);
}

}  // namespace vnl::shell
