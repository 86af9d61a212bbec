/*
 * Builds the port sheet: two radio buttons in one exclusive group with the header's cell ids, and
 * between them a row holding the port field and the find button. The field starts disabled and
 * follows the connect button's checked state.
 */
#include "app/shell/AppPortSheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vnl::shell {

namespace {
constexpr int kPortFieldDigits = 5;
}

AppPortSheet::AppPortSheet(QWidget* parent) : SettingsSheet(parent) {
    appPortMatrix = new QButtonGroup(this);
    connectCell = new QRadioButton(this);
    doNotConnectCell = new QRadioButton(this);
    appPortMatrix->addButton(connectCell, kConnectCell);
    appPortMatrix->addButton(doNotConnectCell, kDoNotConnectCell);

    appPortField = digitField(kPortFieldDigits, tr("Port"));
    findPortButton = new QPushButton(tr("Find Available Port"), this);
    auto* port = new QHBoxLayout;
    port->addWidget(appPortField);
    port->addWidget(findPortButton);

    // The port means something only while the keyset connects.
    connect(connectCell, &QRadioButton::toggled, appPortField, &QWidget::setEnabled);
    // The toggled signal fires only on a change, so the field's starting state is set here to
    // match the still-unchecked connect button.
    appPortField->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connectCell);
    layout->addLayout(port);
    layout->addWidget(doNotConnectCell);
    finishLayout(*layout);
}

}  // namespace vnl::shell
