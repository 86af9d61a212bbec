// VNLController: the model in the preference domain, the Ethernet
// preferences sheet and the relay-port sheet.

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/AppPortSheet.h"
#include "app/shell/MainMenu.h"
#include "app/shell/PreferencesSheet.h"
#include "app/shell/UnitAddress.h"
#include "app/shell/VNLController.h"
#include "platform/log/Log.h"
#include "platform/runloop/LoopbackPortProbe.h"

namespace vnl::shell {

namespace {

// Ranges used by validation: each address part is 0–255, a port is 1–65535, and an address field
// holds up to 3 digits.
constexpr std::uint32_t kMaxAddressPart = 255;
constexpr std::uint32_t kMinPort = 1;
constexpr std::uint32_t kMaxPort = 65535;
constexpr std::size_t kAddressFieldDigits = 3;
// The free-port search goes down through the dynamic ports.
constexpr std::uint32_t kHighestRelayPort = 65534;
constexpr std::uint32_t kLowestRelayPort = 49152;
// Sent as the port of a keyset that does not connect over Ethernet.
constexpr std::int64_t kRelayOff = -1;
constexpr std::int64_t kDefaultKeysetIndex = 0;
// Values passed to done() and received back through QDialog::finished.
constexpr int kSheetConfirmed = 1;
constexpr int kSheetCancelled = 0;

bool isDigit(char c) {
    // Only ASCII 0–9 count as digits; no locale is consulted.
    return c >= '0' && c <= '9';
}

// Says why the entry cannot be taken and hands the field back to the user.
void refuseEntry(QLineEdit* field, const QString& message, QLabel* messageLabel) {
    // The field gets focus with its text selected, so the next keystroke replaces the text. The
    // field and the label must not be null.
    field->setFocus();
    field->selectAll();
    QApplication::beep();
    messageLabel->setText(message);
}

}  // namespace

// ---- The model in the preference domain ---------------------------------------

void VNLController::writeDataToDefaults() {
    // A pending delayed write is cancelled, because the write happens now. With no model nothing
    // is written or logged.
    writeTimer_.cancel();
    if (!modelData_) {
        return;
    }
    plist::Dict model;
    modelData_->writeTo(model);
    plist::Dict values;
    values.set(common::VNL_Key_ModelData, std::move(model));
    saveGlobalDefaults(values);
    if (context_.defaults.setValues(values)) {
        return;
    }
    // Damaged since it was read (by another program): what the user has
    // here is whole, so it goes into a new file.
    if (context_.defaults.unreadable() && !settingsCannotBeStored_ &&
        setAsideUnreadableSettings(UnreadableSettingsNotice::Found::WhileStoring) &&
        context_.defaults.setValues(values)) {
        return;
    }
    log::error("the model was not stored in %s", context_.defaults.name().c_str());
}

void VNLController::modelDidChange() {
    // The timer is kept in writeTimer_ so that writeDataToDefaults can cancel it when a write
    // happens first.
    writeTimer_ =
        context_.timers.startOneShot(kWriteThroughDelay, [this] { writeDataToDefaults(); });
}

bool VNLController::setAsideUnreadableSettings(UnreadableSettingsNotice::Found found) {
    const std::string file = context_.defaults.location();
    // The result is true only when the damaged file was moved aside. settingsCannotBeStored_
    // records a failure, and writeDataToDefaults checks it so that it does not try again. The
    // notice is queued either way.
    std::optional<std::string> keptAs = context_.defaults.setAsideUnreadable();
    settingsCannotBeStored_ = !keptAs;
    if (!keptAs) {
        log::error("the damaged settings file %s could not be moved aside: changes cannot be "
                   "stored until it is repaired, moved or removed",
                   file.c_str());
    }
    pendingSettingsNotice_.emplace(found, std::move(keptAs));
    // At start-up the notice waits for the main window, over which it stands.
    if (found == UnreadableSettingsNotice::Found::WhileStoring) {
        showUnreadableSettingsNotice();
    }
    return !settingsCannotBeStored_;
}

// Over the main window, once it is made and on screen: a window manager
// stacks a dialog above the window it belongs to when it maps the dialog
// after that window; one shown before would stay under it.
void VNLController::showUnreadableSettingsNotice() {
    if (!pendingSettingsNotice_ || !mainWindow_) {
        return;
    }
    // std::exchange empties the pending slot, so each queued notice is shown once. A notice
    // already open is closed before the new one replaces it.
    const auto [found, keptAs] = *std::exchange(pendingSettingsNotice_, std::nullopt);
    if (unreadableSettingsNotice_) {
        unreadableSettingsNotice_->close();
    }
    if (!mainWindow_->isVisible()) {
        WindowMenus::bringToFront(*mainWindow_);
    }
    unreadableSettingsNotice_ =
        new UnreadableSettingsNotice(found, context_.defaults.location(), keptAs, mainWindow_);
    unreadableSettingsNotice_->open();
}

void VNLController::handleTerminateMessage() {
    // The model is written at once instead of waiting for the delay, and the peripheral windows'
    // open states are saved after it.
    writeDataToDefaults();
    saveOpenStatesForPeripheralWindows();
}

std::string VNLController::ipAddress() const {
    // The result is empty when there is no model or no stored address.
    return modelData_ ? modelData_->ipAddress().value_or("") : std::string();
}

void VNLController::setIpAddress(std::string address) {
    if (modelData_) {
        modelData_->setIPAddress(std::move(address));
    }
}

std::uint32_t VNLController::ethernetPort() const {
    // The result is 0 when there is no model.
    return modelData_ ? modelData_->ethernetPort() : 0;
}

void VNLController::setEthernetPort(std::uint32_t port) {
    if (modelData_) {
        modelData_->setEthernetPort(port);
    }
}

// ---- Preferences sheet ------------------------------------------------------------

void VNLController::showPreferencePanel() {
    // The two sheets exclude each other, and each needs the main window as its parent. The buttons
    // are connected only when the sheet is created. prefsDidEnd runs before menusFollowTheSheet,
    // because Qt calls slots in the order they were connected.
    if (!mainWindow_ || (appPortPanel_ && appPortPanel_->isVisible())) {
        return;
    }
    if (!preferencePanel_) {
        preferencePanel_ = new PreferencesSheet(mainWindow_);
        connect(preferencePanel_->okButton, &QPushButton::clicked, this,
                &VNLController::okPrefsWindow);
        connect(preferencePanel_->cancelButton, &QPushButton::clicked, this,
                &VNLController::cancelPrefsWindow);
        connect(preferencePanel_, &QDialog::finished, this, &VNLController::prefsDidEnd);
        connect(preferencePanel_, &QDialog::finished, this, &VNLController::menusFollowTheSheet);
    }
    // The message is cleared and the fields are refilled from the model each time the sheet opens.
    preferencePanel_->messageLabel->clear();
    setupPreferencePanel();
    preferencePanel_->begin(*preferencePanel_->ipAddressFields[0]);
    menusFollowTheSheet();
}

bool VNLController::sheetIsOpen() const {
    return (preferencePanel_ && preferencePanel_->isVisible()) ||
           (appPortPanel_ && appPortPanel_->isVisible());
}

// While a sheet is open the menus of every window show what can be done
// meanwhile (a screen reader reads them without opening them); once it has
// ended their items are enabled again, to be validated as each opens.
void VNLController::menusFollowTheSheet() {
    const QMenuBar* bar = windowMenus_.mainMenu();
    if (!bar) {
        return;
    }
    if (sheetIsOpen()) {
        MainMenu::validateAll(*bar, *this);
    } else {
        MainMenu::releaseAll(*bar);
    }
}

void VNLController::setupEthernetPreferences() {
    const std::string address = ipAddress();
    std::size_t position = 0;
    for (QLineEdit* field : preferencePanel_->ipAddressFields) {
        const std::optional<std::string> part = nextFieldFromIpAddress(address, position);
        field->setText(part ? QString::fromStdString(*part) : QString());
        if (part) {
            ++position;  // the dot
        }
    }
    preferencePanel_->ethernetPortField->setText(QString::number(ethernetPort()));
}

std::optional<std::string> VNLController::nextFieldFromIpAddress(std::string_view address,
                                                                 std::size_t& position) {
    if (position >= address.size()) {
        return std::nullopt;
    }
    std::size_t end = position;
    while (end < address.size() && end - position < kAddressFieldDigits && isDigit(address[end])) {
        ++end;
    }
    if (end == position) {
        return std::nullopt;
    }
    std::string field(address.substr(position, end - position));
    position = end;
    return field;
}

std::optional<std::uint32_t> VNLController::validateTextField(QLineEdit* field, std::uint32_t low,
                                                              std::uint32_t high,
                                                              const QString& message,
                                                              QLabel* messageLabel) {
    bool isNumber = false;
    // Empty or non-numeric text makes isNumber false, so it is refused just like an out-of-range
    // value. For example, "256" against a high of 255 is refused.
    const uint value = field->text().toUInt(&isNumber);
    if (isNumber && value >= low && value <= high) {
        return value;
    }
    refuseEntry(field, message, messageLabel);
    return std::nullopt;
}

bool VNLController::validateEthernetPreferences() {
    const QString addressMessage = tr("Each part of the address is a number from 0 to 255.");
    UnitAddress::Parts parts{};
    // The fields are checked in order, and the first bad one takes focus and stops the check. The
    // whole address then goes to UnitAddress::refusal, whose reason is shown on the first field.
    // The port is checked last.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto part =
            validateTextField(preferencePanel_->ipAddressFields[i], 0, kMaxAddressPart,
                              addressMessage, preferencePanel_->messageLabel);
        if (!part) {
            return false;
        }
        parts[i] = *part;
    }
    if (const auto why = UnitAddress::refusal(parts)) {
        refuseEntry(preferencePanel_->ipAddressFields[0], *why, preferencePanel_->messageLabel);
        return false;
    }
    return validateTextField(preferencePanel_->ethernetPortField, kMinPort, kMaxPort,
                             tr("The port is a number from 1 to 65535."),
                             preferencePanel_->messageLabel)
        .has_value();
}

void VNLController::collectEthernetPreferences() {
    // The text was already validated, so toUInt is reliable here.
    setEthernetPort(preferencePanel_->ethernetPortField->text().toUInt());
    QStringList parts;
    for (QLineEdit* field : preferencePanel_->ipAddressFields) {
        // Typed leading zeros are dropped: "010" is the number 10, not octal.
        parts << QString::number(field->text().toUInt());
    }
    setIpAddress(parts.join('.').toStdString());
    log::info("the Tessel is at %s port %u now", ipAddress().c_str(), ethernetPort());
    if (messenger_) {
        messenger_->sendResetSocketMessage(ipAddress(), ethernetPort());
    }
}

void VNLController::okPrefsWindow() {
    // The sheet closes only on valid input. Invalid input leaves it open, with the message shown.
    if (preferencePanel_ && validatePreferences()) {
        preferencePanel_->done(kSheetConfirmed);
    }
}

void VNLController::cancelPrefsWindow() {
    if (preferencePanel_) {
        preferencePanel_->done(kSheetCancelled);
    }
}

void VNLController::prefsDidEnd(int returnCode) {
    // Only a confirmed sheet is collected. The write goes through modelDidChange's delay, whereas
    // the relay-port sheet writes at once.
    if (returnCode == kSheetConfirmed) {
        collectPreferences();
        modelDidChange();
    }
}

// ---- Relay-port sheet --------------------------------------------------------------

void VNLController::showAppPortPanel() {
    app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    // The sheet needs a selected keyset and the main window, and it is refused while the
    // preferences sheet is visible.
    if (!mainWindow_ || !keyset || (preferencePanel_ && preferencePanel_->isVisible())) {
        return;
    }
    if (!appPortPanel_) {
        appPortPanel_ = new AppPortSheet(mainWindow_);
        connect(appPortPanel_->appPortField, &QLineEdit::textEdited, this,
                &VNLController::appPortChanged);
        connect(appPortPanel_->findPortButton, &QPushButton::clicked, this,
                &VNLController::findAvailablePort);
        connect(appPortPanel_->okButton, &QPushButton::clicked, this,
                &VNLController::okAppPortWindow);
        connect(appPortPanel_->cancelButton, &QPushButton::clicked, this,
                &VNLController::cancelAppPortWindow);
        connect(appPortPanel_, &QDialog::finished, this, &VNLController::appPortDidEnd);
        connect(appPortPanel_, &QDialog::finished, this, &VNLController::menusFollowTheSheet);
    }
    // The default keyset serves every application that has none of its own.
    const QString who = modelData_->selectedKeysetIndex() == kDefaultKeysetIndex
                            ? QString("Applications without a keyset of their own")
                            : QString("The application %1")
                                  .arg(QString::fromStdString(keyset->name().value_or("")));
    appPortPanel_->setWindowTitle(tr("Ethernet Port"));
    appPortPanel_->connectCell->setText(
        QString("%1 will connect\nto the Tessel via ethernet on this port:").arg(who));
    appPortPanel_->doNotConnectCell->setText(
        QString("%1 will not\nconnect to the Tessel via ethernet").arg(who));
    (keyset->connectViaEthernet() ? appPortPanel_->connectCell : appPortPanel_->doNotConnectCell)
        ->setChecked(true);
    // The field shows the keyset's port even when the keyset does not connect.
    appPortPanel_->appPortField->setText(QString::number(keyset->ethernetPort()));
    appPortPanel_->messageLabel->clear();
    appPortPanel_->begin(*appPortPanel_->appPortField);
    menusFollowTheSheet();
}

void VNLController::appPortChanged() {
    // Editing the port selects the connect choice.
    appPortPanel_->connectCell->setChecked(true);
}

void VNLController::findAvailablePort() {
    if (!modelData_ || !appPortPanel_) {
        return;
    }
    // The search goes downwards. It skips ports bound on loopback, and it accepts a port no keyset
    // uses (appPortInUse below 0) or one the selected keyset uses itself. If nothing fits, the
    // field is left unchanged.
    for (std::uint32_t port = kHighestRelayPort; port >= kLowestRelayPort; --port) {
        if (!runloop::isLoopbackTcpPortFree(static_cast<std::uint16_t>(port))) {
            continue;
        }
        const std::int64_t user = modelData_->appPortInUse(port);
        if (user < 0 || user == modelData_->selectedKeysetIndex()) {
            appPortPanel_->appPortField->setText(QString::number(port));
            appPortChanged();
            return;
        }
    }
}

void VNLController::okAppPortWindow() {
    if (!appPortPanel_) {
        return;
    }
    // An empty field beeps even when "do not connect" is chosen. A number is validated only when
    // connecting.
    if (appPortPanel_->appPortField->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    const bool connects = appPortPanel_->appPortMatrix->checkedId() == AppPortSheet::kConnectCell;
    if (connects && !validateTextField(appPortPanel_->appPortField, kMinPort, kMaxPort,
                                       tr("The port is a number from 1 to 65535."),
                                       appPortPanel_->messageLabel)) {
        return;
    }
    appPortPanel_->done(kSheetConfirmed);
}

void VNLController::cancelAppPortWindow() {
    if (appPortPanel_) {
        appPortPanel_->done(kSheetCancelled);
    }
}

void VNLController::appPortDidEnd(int returnCode) {
    app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    // A cancelled sheet, or one with no keyset, changes nothing.
    if (returnCode != kSheetConfirmed || !keyset) {
        return;
    }
    const std::int64_t index = modelData_->selectedKeysetIndex();
    const bool connects = appPortPanel_->appPortMatrix->checkedId() == AppPortSheet::kConnectCell;
    keyset->setConnectViaEthernet(connects);
    // The hardware receives the keyset's port when it connects, and kRelayOff otherwise. Either
    // way the value is sent for the selected keyset's index and written at once.
    std::int64_t port = kRelayOff;
    if (connects) {
        keyset->setEthernetPort(appPortPanel_->appPortField->text().toUInt());
        port = static_cast<std::int64_t>(keyset->ethernetPort());
    }
    if (messenger_) {
        messenger_->updateProperty(app::KeysetProperty::AppEthernetPort, port, index);
    }
    writeDataToDefaults();
}

}  // namespace vnl::shell
