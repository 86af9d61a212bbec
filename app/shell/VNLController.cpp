/*
 * Runs the base shared by the product controllers. The last one made is the process-wide
 * controller. It loads or creates the model from the defaults, reconciles the selection with what
 * the driver reports, and drives installation and the driver connection watch. Start-up waits on
 * awakeFromNib, windowIsAwake, the end of launching and the main window becoming key. The later of
 * the first two posts the start-up selection, and installIfNeeded runs once all are in, with
 * installDone_ keeping it to one run. The selection is held both as on-screen group and control
 * and as model-data group and index, converted through the constant server.
 */
#include "app/shell/VNLController.h"

#include "app/shell/install/InstallLocations.h"
#include "app/shell/install/VNLInstallerController.h"
#include "app/shell/install/VNLUninstallerController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/art/GroupIconArt.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// Set by the last controller constructed and cleared only by that one's destructor, so
// controller() gives null before any is made and after it goes.
VNLController* sharedController = nullptr;

}  // namespace

VNLController::VNLController(ShellContext context) : context_(context) {
    sharedController = this;
    genericAppIcon = surface::GroupIconArt::genericApplicationIcon();
}

VNLController::~VNLController() {
    observations_.clear();
    // Only the registered instance clears the pointer, so destroying an older controller leaves a
    // newer one in place.
    if (sharedController == this) {
        sharedController = nullptr;
    }
}

VNLController* VNLController::controller() {
    return sharedController;
}

const app::VNL_Constant_Server& VNLController::constantServer() const {
    if (constantServer_) {
        return *constantServer_;
    }
    // Without a product server, a function-local generic server is made once and shared by every
    // call.
    static const app::VNL_Constant_Server generic;
    return generic;
}

void VNLController::setConstantServer(std::unique_ptr<app::VNL_Constant_Server> server) {
    constantServer_ = std::move(server);
}

// ---- Start-up -----------------------------------------------------------------

void VNLController::awakeFromNib() {
    // The model must exist first, because askDriverForEditPosition checks the driver's position
    // against it.
    loadModel();
    getGlobalDefaults();
    // Zeros go in first, so a driver that does not answer, or answers outside the model, leaves
    // keyset 0, layer 0 and the first control selected.
    setSelectedGroup(0);
    setSelectedControl(0);
    modelDataGroupIndex_ = 0;
    modelDataControlIndex_ = 0;
    setSelectedKeyset(0);
    setSelectedLayer(0);

    // The messenger is made before the request, which returns at once without one.
    messenger_ = makeMessenger();
    askDriverForEditPosition();
    // The model-data address, possibly just set by the driver, becomes the on-screen group and
    // control; with no mapping, the zeros stay.
    if (const auto onscreen = constantServer().modelDataGroupIDToOnscreenGroup(
            modelDataGroupIndex_, modelDataControlIndex_)) {
        selectedGroup_ = onscreen->group;
        selectedControl_ = onscreen->control;
    }
    // This is skipped when the model is null, as the base hooks give, since storeModelSelection
    // dereferences it.
    if (modelData_) {
        storeModelSelection();
        showSelectedKeyset();
        updateKeysetsMenu();
    }
    registerForNotifications();
    // From here on, a later windowIsAwake posts the start-up selection itself; if the window woke
    // first, it is posted just below.
    amIAwake_ = true;

    if (isWindowAwake_) {
        postStartupSelection();
        // Installation also needs launching finished and the window key; otherwise
        // applicationDidFinishLaunching or windowDidBecomeKey starts it later.
        if (isAppFinishedLaunching_ && isWindowKey_ && !installDone_) {
            installIfNeeded();
        }
        showInspector();
    }
}

void VNLController::loadModel() {
    // A settings file that exists but cannot be read gets a fresh model instead of being parsed.
    if (context_.defaults.unreadable()) {
        modelData_ = makeModelData();
        log::info("the settings in %s cannot be read: starting with a fresh model",
                  context_.defaults.location().c_str());
        // modelDidChange runs only once the damaged file was set aside, matching the notice's
        // wording that fresh settings go to a new file.
        if (setAsideUnreadableSettings(UnreadableSettingsNotice::Found::AtStart)) {
            modelDidChange();
        }
        return;
    }
    const std::optional<plist::Value> stored = context_.defaults.value(common::VNL_Key_ModelData);
    // A stored value that is not a dictionary is treated like no value and falls through to a
    // fresh model.
    if (stored && stored->dict()) {
        modelData_ = makeModelDataWithArchive(*stored->dict());
        if (modelData_) {
            log::info("loaded the stored model: %lld keysets",
                      static_cast<long long>(modelData_->numberOfKeysets()));
        }
        return;
    }
    modelData_ = makeModelData();
    log::info("no stored model in %s: starting with a fresh one", context_.defaults.name().c_str());
}

void VNLController::askDriverForEditPosition() {
    // The zeros stay only if the request fails; nothing is assigned then.
    std::uint32_t keyset = 0, layer = 0, group = 0, control = 0;
    if (!messenger_ || !messenger_->requestKeyset(keyset, layer, group, control)) {
        return;
    }
    // A position the model does not hold is refused whole, so keyset, layer, group and control
    // never come partly from the driver.
    if (!isValidPosition(keyset, layer, group, control)) {
        logRefused("the driver's edit position", keyset, layer, refusedPositionLog_);
        return;
    }
    selectedKeyset_ = keyset;
    selectedLayer_ = layer;
    modelDataGroupIndex_ = group;
    modelDataControlIndex_ = control;
}

void VNLController::storeModelSelection() {
    // The model gets the model-data address, not the on-screen one.
    modelData_->setSelectedKeysetIndex(selectedKeyset_);
    modelData_->setSelectedLayerIndex(selectedLayer_);
    modelData_->setSelectedGroupIndex(modelDataGroupIndex_);
    modelData_->setSelectedControlIndex(modelDataControlIndex_);
}

void VNLController::postStartupSelection() {
    notifyWithMessage(notification::VNLSelectedKeysetChange{});
    notifyOfRemoteControlChange(selectedControl_, selectedGroup_, true);
    showMainWindow();
    showInspector();
    showUnreadableSettingsNotice();
}

void VNLController::registerForNotifications() {
    NotificationCenter& centre = context_.notifications;
    // Generic lambda: each call deduces the notification type N from the handler's parameter,
    // registers an observer forwarding to it, and keeps the returned observation in observations_.
    const auto on = [this, &centre]<NotificationType N>(void (VNLController::*handler)(const N&)) {
        observations_.push_back(
            centre.addObserver<N>([this, handler](const N& posted) { (this->*handler)(posted); }));
    };
    // This one is registered by hand because handleStartCapture takes no argument, which the
    // helper's member-pointer form cannot take.
    observations_.push_back(centre.addObserver<notification::VNLStartCapture>(
        [this](const notification::VNLStartCapture&) { handleStartCapture(); }));
    on(&VNLController::handleInspectorNeedsUpdate);
    on(&VNLController::handleUserNameChange);
    on(&VNLController::handleDisplayUserNameChange);
    on(&VNLController::handleLatchStyleChange);
    on(&VNLController::handleOnColorChange);
    on(&VNLController::handleOffColorChange);
    on(&VNLController::handleBrightnessChange);
    on(&VNLController::handleJogSensitivityChange);
    on(&VNLController::handleJoystickSensitivityChange);
    on(&VNLController::handleInsertEditedAction);
    on(&VNLController::handleDeleteAction);
    on(&VNLController::handleInsertEditedDisplayAction);
    on(&VNLController::handleDeleteDisplayAction);
    // Without a QGuiApplication, the quit and focus hooks are not connected.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &VNLController::handleTerminateMessage);
        connect(application, &QGuiApplication::focusWindowChanged, this,
                [this](QWindow*) { handleMainWindowChange(QApplication::activeWindow()); });
    }
}

// ---- Readiness ------------------------------------------------------------------

void VNLController::windowIsAwake() {
    isWindowAwake_ = true;
    // Readiness is recorded even before the controller is awake; awakeFromNib then posts the
    // selection.
    if (!amIAwake_) {
        return;
    }
    postStartupSelection();
    if (isAppFinishedLaunching_ && isWindowKey_ && !installDone_) {
        installIfNeeded();
    }
}

void VNLController::windowDidBecomeKey(QWidget* window) {
    isWindowKey_ = true;
    // isWindowKey_ is set even for other windows or before readiness, so the later readiness
    // events can start installation without another key change.
    if (!window || window != mainWindow_ || installDone_ || !isWindowAwake_ || !amIAwake_ ||
        !isAppFinishedLaunching_) {
        return;
    }
    installIfNeeded();
}

void VNLController::applicationDidFinishLaunching() {
    isAppFinishedLaunching_ = true;
    if (isWindowAwake_ && amIAwake_ && isWindowKey_ && !installDone_) {
        installIfNeeded();
    }
}

void VNLController::installIfNeeded() {
    if (mainWindow_ && !mainWindow_->isVisible()) {
        mainWindow_->show();
    }
    // This is set before the installer starts, so any later readiness event finds the check done.
    installDone_ = true;
    startInstall(controllerNames(), needsSetup());
    getGlobalDefaults();
    setOpenStatesForPeripheralWindows();
}

void VNLController::startInstall(const ProductNames& names, bool setup) {
    log::info("installation check: driver %s, agent %s, login item %s%s", names.driverName.c_str(),
              names.backgroundAppName.c_str(), names.launcherAppName.c_str(),
              setup ? ", with the setup pages" : "");
    // Each start makes a new installer; the one before goes. The controller
    // owns it: it has no parent window that would delete it too.
    installer_ = std::make_unique<VNLInstallerController>(names, setup, InstallLocations::forUser(),
                                                          context_.defaults);
    // The connection belongs to this installer; replacing installer_ deletes the old object and,
    // with it, its connection.
    connect(installer_.get(), &QDialog::finished, this, &VNLController::installerDidEnd);
    installer_->setOwnerWindow(mainWindow_ ? mainWindow_->window() : nullptr);
    // One dialog at a time, each in full view: a notice that the settings
    // could not be read is read first (both would stand centred over the
    // main window, one hiding the other).
    if (unreadableSettingsNotice_ && unreadableSettingsNotice_->isVisible()) {
        log::info("the installation check waits until the notice about the settings is closed");
        // The installer is the connection's context, so if it is replaced before the notice
        // closes, its deferred start is dropped with it.
        VNLInstallerController* installer = installer_.get();
        connect(unreadableSettingsNotice_, &QDialog::finished, installer,
                [installer] { installer->startInstall(); });
        return;
    }
    installer_->startInstall();
}

void VNLController::installerDidEnd(int code) {
    showMainWindow();
    // Only a finished installer leads to the defaults reload, the port restart and a fresh
    // connection check.
    if (code != VNLInstallerController::kFinished) {
        return;
    }
    // The setup page wrote the unit's address and port past the model in
    // memory; without this the next write of the model would put the old
    // ones back.
    if (installer_ && installer_->setupApplied()) {
        getGlobalDefaults();
        modelDidChange();
    }
    if (messenger_) {
        messenger_->restartRemotePort();
    }
    checkConnection();
}

void VNLController::startUninstall(const ProductNames& names) {
    // Unlike the installer, one uninstaller is made once and reused for later requests.
    if (!uninstaller_) {
        uninstaller_ =
            std::make_unique<VNLUninstallerController>(names, InstallLocations::forUser());
    }
    uninstaller_->setOwnerWindow(mainWindow_ ? mainWindow_->window() : nullptr);
    uninstaller_->startUninstall();
}

void VNLController::handleInstall() {
    startInstall(controllerNames(), needsSetup());
}

void VNLController::handleUninstall() {
    startUninstall(controllerNames());
}

// ---- Driver connection ------------------------------------------------------

bool VNLController::checkConnection() {
    const bool was = connected_;
    bool now = false;
    if (messenger_) {
        // With no messenger, or a request that sets nothing, now stays false and counts as
        // disconnected.
        messenger_->requestConnectStatus(now);
    }
    connected_ = now;
    // One timer, re-armed: a check started from outside the watch (install,
    // port re-created) replaces the pending one instead of starting a second
    // chain.
    if (connected_) {
        // While connected, the chain moves to keepConnectionAlive, which checks the port without
        // asking for status; while disconnected, the full status check repeats.
        connectionTimer_ = context_.timers.startOneShot(kConnectedCheckInterval,
                                                        [this] { keepConnectionAlive(); });
    } else {
        connectionTimer_ = context_.timers.startOneShot(kDisconnectedCheckInterval,
                                                        [this] { deferedCheckConnection(); });
    }
    // Also while nothing changed, so that the menu is right from the first check.
    updateConnectionMenu(connected_);
    // The change is reported through the event queue, so listeners run after this check has
    // returned and armed its timer.
    if (connected_ != was) {
        queueConnectionStateChange();
    }
    return connected_;
}

void VNLController::queueConnectionStateChange() {
    // The queued call reads connected_ when it runs, not when it was queued; after two quick flips
    // it reports the state held at delivery.
    QMetaObject::invokeMethod(
        this, [this] { handleConnectionStateChange(connected_); }, Qt::QueuedConnection);
}

void VNLController::deferedCheckConnection() {
    checkConnection();
}

void VNLController::keepConnectionAlive() {
    // Nothing re-arms the timer here, so the watch stays stopped until something else calls
    // checkConnection, such as installerDidEnd.
    if (!messenger_ || !messenger_->doesRemotePortExist()) {
        connectionTimer_.cancel();
        log::info("connection watch: no driver port to watch; the watch ends");
        return;
    }
    if (messenger_->isRemotePortValid()) {
        connectionTimer_ = context_.timers.startOneShot(kConnectedCheckInterval,
                                                        [this] { keepConnectionAlive(); });
        return;
    }
    log::info("connection watch: the driver's port went away; looking for it again");
    // The port is re-created before checkConnection, so the status request goes through the new
    // one.
    messenger_->restartRemotePort();
    checkConnection();
}

void VNLController::handleConnectionStateChange(bool isConnected) {
    // The log line is written only when the reported state differs from the one held; the menu and
    // the signal follow every call.
    if (isConnected != connected_) {
        log::info("the driver reports the Tessel %s", isConnected ? "connected" : "not connected");
    }
    connected_ = isConnected;
    updateConnectionMenu(isConnected);
    emit connectionStateChanged(isConnected);
}

void VNLController::updateConnectionMenu(bool isConnected) {
    if (!connectionMenu_) {
        return;
    }
    const QPixmap& image = isConnected ? connectedImage : notConnectedImage;
    // A missing image leaves the icon as it was rather than blanking it.
    if (!image.isNull()) {
        connectionMenu_->setIcon(QIcon(image));
    }
    if (connectionMenuItem_) {
        connectionMenuItem_->setText(isConnected
                                         ? QCoreApplication::translate("InfoPlist", "(connected)")
                                         : QCoreApplication::translate("InfoPlist", "Reconnect"));
        // Reconnect can be chosen only while disconnected.
        connectionMenuItem_->setEnabled(!isConnected);
    }
}

void VNLController::attemptReconnect() {
    if (messenger_) {
        log::info("asking the driver to reconnect to %s port %u", ipAddress().c_str(),
                  ethernetPort());
        messenger_->sendResetSocketMessage(ipAddress(), ethernetPort());
    }
}

// ---- What the driver reports ------------------------------------------------

bool VNLController::isValidDataAddress(std::int64_t group, std::int64_t control) const {
    // The group must not be negative, and the control is bounded by its group's count; for
    // example, a group with 8 controls admits 0 to 7.
    return group >= 0 && control >= 0 && control < constantServer().numberOfControlsInGroup(group);
}

bool VNLController::isValidPosition(std::uint32_t keyset, std::uint32_t layer, std::uint32_t group,
                                    std::uint32_t control) const {
    // Each test guards the next: the keyset index is bounded before keysetAtIndex is called, and a
    // null keyset stops the check before numberOfLayers.
    return modelData_ && keyset < modelData_->numberOfKeysets() &&
           modelData_->keysetAtIndex(keyset) &&
           layer < modelData_->keysetAtIndex(keyset)->numberOfLayers() &&
           isValidDataAddress(group, control);
}

void VNLController::logRefused(const char* what, std::uint32_t first, std::uint32_t second,
                               log::RateLimiter& limit) const {
    // The limiter decides whether this refusal is logged; when it is, the line also counts the
    // refusals held back before it.
    if (const auto held = limit.admit()) {
        log::info("ignored %s (%u, %u): not in the model (%llu more held back)", what, first,
                  second, static_cast<unsigned long long>(*held));
    }
}

void VNLController::hardwareControlChangeForGroup(std::uint32_t group, std::uint32_t control,
                                                  std::uint32_t /*axis*/, std::int32_t value) {
    // Zero values are ignored; selectionChangedInSummaryWindowToGroup passes 1, so its calls
    // always get past this test.
    if (value == 0) {
        return;
    }
    if (!modelData_ || !isValidDataAddress(group, control)) {
        logRefused("a control touched on the unit", group, control, refusedControlLog_);
        return;
    }
    // The model's selection from before this touch is passed to updateHardwareControls as the old
    // address.
    const std::int64_t oldGroup = modelData_->selectedGroupIndex();
    const std::int64_t oldControl = modelData_->selectedControlIndex();
    const auto onscreen = constantServer().modelDataGroupIDToOnscreenGroup(group, control);
    if (!onscreen) {
        return;
    }
    const std::int64_t previousGroup = selectedGroup_;
    const std::int64_t previousControl = selectedControl_;
    setSelectedGroup(onscreen->group);
    setSelectedControl(onscreen->control);
    // Touching the control already selected ends here, with no notice and no hardware update.
    if (selectedGroup_ == previousGroup && selectedControl_ == previousControl) {
        return;
    }
    if (const auto data =
            constantServer().onscreenGroupToDataGroup(selectedGroup_, selectedControl_)) {
        modelDataGroupIndex_ = data->group;
        modelDataControlIndex_ = data->index;
        notifyOfRemoteControlChange(selectedControl_, selectedGroup_, true);
    }
    updateHardwareControls(oldGroup, oldControl, modelDataGroupIndex_, modelDataControlIndex_);
}

void VNLController::selectionChangedInSummaryWindowToGroup(std::int64_t group,
                                                           std::int64_t control) {
    // The click goes through the hardware path with value 1, so a click in the summary window
    // selects just as a touch on the unit does.
    hardwareControlChangeForGroup(static_cast<std::uint32_t>(group),
                                  static_cast<std::uint32_t>(control), 0, 1);
}

void VNLController::handleCurrentControlInfoForKeyset(std::uint32_t keyset, std::uint32_t layer,
                                                      std::uint32_t group, std::uint32_t control) {
    if (!isValidPosition(keyset, layer, group, control)) {
        logRefused("the driver's edit position", keyset, layer, refusedPositionLog_);
        return;
    }
    // Unlike hardwareControlChangeForGroup, this posts both notices even when the position is
    // unchanged.
    setSelectedKeyset(keyset);
    setSelectedLayer(layer);
    modelDataGroupIndex_ = group;
    modelDataControlIndex_ = control;
    if (const auto onscreen = constantServer().modelDataGroupIDToOnscreenGroup(group, control)) {
        selectedGroup_ = onscreen->group;
        selectedControl_ = onscreen->control;
    }
    storeModelSelection();
    showSelectedKeyset();
    notifyWithMessage(notification::VNLSelectedKeysetChange{});
    notifyOfRemoteControlChange(selectedControl_, selectedGroup_, true);
}

// ---- Product hooks --------------------------------------------------------------

std::unique_ptr<app::VNL_PrivateMessenger> VNLController::makeMessenger() {
    // The base hooks log and return empty values, and a product controller overrides them; the
    // start-up code checks the messenger and the model for null.
    log::error("VNLController subclasses must override makeMessenger");
    return nullptr;
}

std::unique_ptr<app::VNLModelData> VNLController::makeModelData() {
    log::error("VNLController subclasses must override makeModelData");
    return nullptr;
}

std::unique_ptr<app::VNLModelData> VNLController::makeModelDataWithArchive(const plist::Dict&) {
    log::error("VNLController subclasses must override makeModelDataWithArchive");
    return nullptr;
}

std::string VNLController::keysetFileType() const {
    log::error("VNLController subclasses must override keysetFileType");
    return {};
}

ProductNames VNLController::controllerNames() const {
    log::error(
        "VNLController subclasses must override controllerName:driverName:andBackgroundAppName:");
    return {};
}

std::unique_ptr<QWidget> VNLController::makeKeysetSummaryController() {
    log::error("VNLController subclasses MUST override makeKeysetSummaryController");
    return nullptr;
}

std::unique_ptr<QWidget> VNLController::makeAboutBoxController() {
    log::error("VNLController subclasses MUST override makeAboutBoxController");
    return nullptr;
}

void VNLController::setupPreferencePanel() {
    log::error("VNLController subclasses must override setupPreferencePanel!");
}

bool VNLController::validatePreferences() {
    log::error("VNLController subclasses must override validatePreferences!");
    return false;
}

void VNLController::collectPreferences() {
    log::error("VNLController subclasses must override collectPreferences!");
}

void VNLController::setOpenStatesForPeripheralWindows() {
    log::error("override - setOpenStatesForPeripheralWindows!");
}

void VNLController::saveOpenStatesForPeripheralWindows() {
    log::error("override saveOpenStatesForPeripheralWindows!!");
}

void VNLController::openPeripheralWindow(std::int64_t) {
    log::error("override openPeripheralWindow!!");
}

void VNLController::handleMainWindowChange(QWidget*) {
    log::error("override handleMainWindowChange");
}

void VNLController::handleVNLDisplay(std::int64_t, std::int64_t) {
    log::error("override handleVNLDisplay");
}

QPixmap VNLController::imageNamed(const QString& name) const {
    // Names are looked up under the :/art/ resource prefix; a missing one gives a null pixmap,
    // which updateConnectionMenu skips.
    return QPixmap(":/art/" + name);
}

}  // namespace vnl::shell
