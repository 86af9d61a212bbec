/*
 * Adds the unit's address and port to the setup page and carries them through the setup protocol.
 * readSetupPrefs takes them from the top-level keys, else from the stored model dictionary, else
 * from the defaults. validate checks each address field, then the whole address through
 * UnitAddress, then the port. collectSetupPrefs rebuilds the address text from the numbers, and
 * writeSetupPrefs stores it both at the top level and inside the model dictionary.
 */
#include "app/shell/setup/VNLEthernetSetupViewController.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/VNLModelData.h"
#include "app/shell/UnitAddress.h"
#include "app/surface/kit/QtOwnership.h"
#include "platform/log/Log.h"
#include "platform/prefs/Domain.h"

namespace vnl::shell {

namespace {

using surface::adoptChild;

constexpr int kAddressFieldWidth = 44;
constexpr int kPortFieldWidth = 70;
// Longer entries are not numbers anyone means (and would not fit a number).
constexpr int kMaxDigits = 9;

}  // namespace

VNLEthernetSetupViewController::VNLEthernetSetupViewController(std::string controllerName,
                                                               prefs::Domain& defaults,
                                                               QWidget* parent)
    : VNLSetupViewController(std::move(controllerName), defaults, parent) {
    QGridLayout* area = settingsArea();
    // The address goes on the next free row of the base grid and the port on the row below it.
    const int row = nextSettingsRow();
    auto* addressBox = adoptChild(this, std::make_unique<QWidget>());
    auto* addressRow = adoptChild(addressBox, std::make_unique<QHBoxLayout>());
    addressBox->setLayout(addressRow);
    addressRow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < ipFields_.size(); ++i) {
        if (i > 0) {
            addressRow->addWidget(adoptChild(addressBox, std::make_unique<QLabel>(".")));
        }
        ipFields_[i] = adoptChild(addressBox, std::make_unique<QLineEdit>());
        ipFields_[i]->setFixedWidth(kAddressFieldWidth);
        // The same digit limit as numberIn, so a field cannot hold more digits than a valid entry
        // could have.
        ipFields_[i]->setMaxLength(kMaxDigits);
        addressRow->addWidget(ipFields_[i]);
    }
    addressRow->addStretch();
    portField_ = adoptChild(this, std::make_unique<QLineEdit>());
    portField_->setFixedWidth(kPortFieldWidth);
    portField_->setMaxLength(kMaxDigits);
    area->addWidget(adoptChild(this, std::make_unique<QLabel>("Unit address:")), row, 0);
    area->addWidget(addressBox, row, 1);
    area->addWidget(adoptChild(this, std::make_unique<QLabel>("Port:")), row + 1, 0);
    area->addWidget(portField_, row + 1, 1, Qt::AlignLeft);
}

void VNLEthernetSetupViewController::readSetupPrefs() {
    VNLSetupViewController::readSetupPrefs();
    const auto address = defaults().value(common::VNL_Key_IPAddress);
    const auto port = defaults().value(common::VNL_Key_EthernetPort);
    // Both top-level keys must be present and the address must be text; otherwise neither is used.
    // A port that is not an integer reads as 0.
    if (address && address->string() && port) {
        ip_ = *address->string();
        port_ = static_cast<std::uint64_t>(port->int64().value_or(0));
        return;
    }
    const auto model = defaults().value(common::VNL_Key_ModelData);
    // Here each value is taken alone: a missing or non-text address gives an empty address, and a
    // missing port gives 0.
    if (model && model->dict()) {
        const plist::Value* storedAddress = model->dict()->find(common::VNL_Key_IPAddress);
        const plist::Value* storedPort = model->dict()->find(common::VNL_Key_EthernetPort);
        ip_ = storedAddress && storedAddress->string() ? *storedAddress->string() : std::string();
        port_ = storedPort ? static_cast<std::uint64_t>(storedPort->int64().value_or(0)) : 0;
        return;
    }
    ip_ = app::VNLModelData::kDefaultIPAddress;
    port_ = kDefaultPort;
}

void VNLEthernetSetupViewController::populate() {
    VNLSetupViewController::populate();
    portField_->setText(QString::number(port_));
    // Parts beyond four are not shown and missing ones leave their fields empty: "10.0.1" fills
    // three fields.
    const QStringList parts = QString::fromStdString(ip_).split('.');
    for (std::size_t i = 0; i < ipFields_.size(); ++i) {
        ipFields_[i]->setText(static_cast<qsizetype>(i) < parts.size()
                                  ? parts[static_cast<qsizetype>(i)]
                                  : QString());
    }
}

std::optional<std::uint64_t> VNLEthernetSetupViewController::numberIn(const QLineEdit* field,
                                                                      std::uint64_t low,
                                                                      std::uint64_t high) {
    const QString text = field->text().trimmed();
    if (text.isEmpty() || text.size() > kMaxDigits) {
        return std::nullopt;
    }
    for (QChar c : text) {
        // QChar::isDigit also accepts digits of other scripts; requiring code points no higher
        // than '9' keeps only ASCII 0 to 9.
        if (!c.isDigit() || c.unicode() > '9') {
            return std::nullopt;
        }
    }
    const std::uint64_t value = text.toULongLong();
    return value >= low && value <= high ? std::optional(value) : std::nullopt;
}

void VNLEthernetSetupViewController::refuse(QLineEdit* field, const QString& why) {
    messageLabel()->setText(why);
    field->setFocus();
    field->selectAll();
    QApplication::beep();
}

bool VNLEthernetSetupViewController::validateIPField(QLineEdit* field) {
    if (numberIn(field, 0, kMaxAddressPart)) {
        return true;
    }
    refuse(field, QStringLiteral("Each part of the unit's address is a number from 0 to %1.")
                      .arg(kMaxAddressPart));
    return false;
}

bool VNLEthernetSetupViewController::validatePortField() {
    if (numberIn(portField_, kMinPort, kMaxPort)) {
        return true;
    }
    refuse(portField_,
           QStringLiteral("The port is a number from %1 to %2.").arg(kMinPort).arg(kMaxPort));
    return false;
}

bool VNLEthernetSetupViewController::validate() {
    // The base's answer is not used, since it checks nothing and answers false.
    VNLSetupViewController::validate();
    UnitAddress::Parts parts{};
    // Fields are checked left to right and only the first bad one is refused; the dereference
    // below reads a number the field has just been shown to hold.
    for (std::size_t i = 0; i < ipFields_.size(); ++i) {
        if (!validateIPField(ipFields_[i])) {
            return false;
        }
        parts[i] = static_cast<std::uint32_t>(*numberIn(ipFields_[i], 0, kMaxAddressPart));
    }
    // Every part may be in range while UnitAddress still refuses the whole address; its reason is
    // shown with the first field selected.
    if (const auto why = UnitAddress::refusal(parts)) {
        refuse(ipFields_[0], *why);
        return false;
    }
    return validatePortField();
}

void VNLEthernetSetupViewController::collectSetupPrefs() {
    VNLSetupViewController::collectSetupPrefs();
    QStringList parts;
    for (const QLineEdit* field : ipFields_) {
        // Rebuilding from numbers normalizes the text: "010" becomes "10". A field without a valid
        // number gives 0, and a bad port gives the default port.
        parts << QString::number(numberIn(field, 0, kMaxAddressPart).value_or(0));
    }
    ip_ = parts.join('.').toStdString();
    port_ = numberIn(portField_, kMinPort, kMaxPort).value_or(kDefaultPort);
}

std::optional<plist::Dict> VNLEthernetSetupViewController::storedModelWith(
    const plist::Dict& values) const {
    auto model = defaults().value(common::VNL_Key_ModelData);
    if (!model || !model->dict()) {
        return std::nullopt;
    }
    plist::Dict updated = *model->dict();
    for (const auto& [key, value] : values) {
        updated.set(key, value);
    }
    return updated;
}

void VNLEthernetSetupViewController::writeSetupPrefs() {
    VNLSetupViewController::writeSetupPrefs();
    plist::Dict values;
    values.set(common::VNL_Key_IPAddress, plist::Value(ip_));
    values.set(common::VNL_Key_EthernetPort, plist::Value(static_cast<std::int64_t>(port_)));
    // The model dictionary gets the same address and port so both places agree, but only when one
    // is already stored. All keys go in one setValues call, and a failure is only logged.
    if (auto model = storedModelWith(values)) {
        values.set(common::VNL_Key_ModelData, std::move(*model));
    }
    if (!defaults().setValues(values)) {
        log::error("the unit's address and port were not stored");
    }
}

}  // namespace vnl::shell
