#include "app/shell/AppPortSheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vnl::shell {

namespace {
constexpr int kPortFieldDigits = 5;
}

AppPortSheet::AppPortSheet(QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);

    appPortMatrix = new QButtonGroup(this);
    connectCell = new QRadioButton(this);
    doNotConnectCell = new QRadioButton(this);
    appPortMatrix->addButton(connectCell, kConnectCell);
    appPortMatrix->addButton(doNotConnectCell, kDoNotConnectCell);

    appPortField = new QLineEdit(this);
    appPortField->setMaxLength(kPortFieldDigits);
    appPortField->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), appPortField));
    appPortField->setAccessibleName(tr("Port"));
    findPortButton = new QPushButton(tr("Find Available Port"), this);
    auto* port = new QHBoxLayout;
    port->addWidget(appPortField);
    port->addWidget(findPortButton);

    messageLabel = new QLabel(this);
    messageLabel->setWordWrap(true);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connectCell);
    layout->addLayout(port);
    layout->addWidget(doNotConnectCell);
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);
}

}  // namespace vnl::shell
