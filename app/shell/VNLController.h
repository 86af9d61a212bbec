#pragma once
// The configuration application's controller: it owns the model, the
// messenger to the driver and the layout service, holds the one selection,
// watches the driver connection, stores the model in the preference domain
// and validates the main menu. The product controller (TesselController)
// fills the hooks with the product's classes and adds the product's commands.
//
// Start-up runs in awakeFromNib; four readiness events (the controller's own
// start-up, the main window loaded, the application launched, the main window
// key) may come in any order, and the last of them runs the installation
// check, once.
//
// The selection: keyset and layer being edited, the selected control as
// on-screen group and control and as data group and index, or the selected
// display, mirrored in the model. Every change is shown on the hardware
// ('VCtl' 0 for the old control, 1 for the new) and posted on the
// notification centre with the controller as the object.
//
// Everything runs on the main thread.

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/KeysetArchiveCheck.h"
#include "app/model/VNLMessengerDelegate.h"
#include "app/model/VNL_Constant_Server.h"
#include "app/model/VNL_PrivateMessenger.h"
#include "app/shell/AppPortSheet.h"
#include "app/shell/KeysetPanels.h"
#include "app/shell/MenuItem.h"
#include "app/shell/NotificationCenter.h"
#include "app/shell/PreferencesSheet.h"
#include "app/shell/ProductNames.h"
#include "app/shell/ShellContext.h"
#include "app/shell/UndoManager.h"
#include "app/shell/UnreadableSettingsNotice.h"
#include "app/shell/VNLNotifications.h"
#include "app/shell/WindowFramePlace.h"
#include "app/shell/WindowMenus.h"
#include "platform/log/RateLimiter.h"
#include "platform/runloop/Timer.h"

class QMenu;

namespace vnl::app {
class VNLAction;
class VNLActionContainer;
class VNLControl;
class VNLKeyset;
class VNLModelData;
}  // namespace vnl::app

namespace vnl::shell {

class VNLInstallerController;
class VNLUninstallerController;

class VNLController : public QObject, public app::VNLMessengerDelegate {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kConnectedCheckInterval{1500};
    static constexpr std::chrono::milliseconds kDisconnectedCheckInterval{1000};
    // Edits come in bursts (a drag of a slider): the model is written once
    // the burst has settled.
    static constexpr std::chrono::milliseconds kWriteThroughDelay{500};

    explicit VNLController(ShellContext context);
    ~VNLController() override;

    // The controller made last and still alive.
    static VNLController* controller();

    // ---- Start-up and readiness -----------------------------------------
    virtual void awakeFromNib();
    void applicationDidFinishLaunching();
    void windowIsAwake();
    virtual void windowDidBecomeKey(QWidget* window);
    void installIfNeeded();
    // The "Install" and "Uninstall" commands.
    void handleInstall();
    void handleUninstall();
    VNLInstallerController* installer() const { return installer_.get(); }
    VNLUninstallerController* uninstaller() const { return uninstaller_.get(); }

    bool amIAwake() const { return amIAwake_; }
    bool installDone() const { return installDone_; }

    // ---- Outlets of the main window (none may be set) ------------------
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return mainWindow_; }
    void setKeysetNameField(QLabel* field) { keysetNameField_ = field; }
    void setKeysetIcon(QLabel* icon) { keysetIcon_ = icon; }
    void setLockButton(QAbstractButton* button) { lockButton_ = button; }
    // The application's menus in every window of ours.
    WindowMenus& windowMenus() { return windowMenus_; }
    void setConnectionMenu(QAction* menu) { connectionMenu_ = menu; }
    void setConnectionMenuItem(QAction* item) { connectionMenuItem_ = item; }

    // ---- Driver connection ----------------------------------------------
    // Asks the driver and schedules the next check; true while connected.
    bool checkConnection();
    void deferedCheckConnection();
    void keepConnectionAlive();
    void updateConnectionMenu(bool isConnected);
    void attemptReconnect();
    bool connected() const { return connected_; }

    // ---- Messenger delegate -------------------------------------------------
    void hardwareControlChangeForGroup(std::uint32_t group, std::uint32_t control,
                                       std::uint32_t axis, std::int32_t value) override;
    void handleCurrentControlInfoForKeyset(std::uint32_t keyset, std::uint32_t layer,
                                           std::uint32_t group, std::uint32_t control) override;
    void handleConnectionStateChange(bool isConnected) override;
    app::VNLModelData* modelData() const override { return modelData_.get(); }

    app::VNL_PrivateMessenger* messenger() const { return messenger_.get(); }
    const app::VNL_Constant_Server& constantServer() const;

    // ---- Selection ------------------------------------------------------
    // A control picked on screen (on-screen group and control).
    void handleVNLControl(std::int64_t control, std::int64_t group);
    // A picture button with sub-controls; value 0 picks only the group.
    void handleMultiStateVNLButton(std::int64_t group, std::int64_t value);
    void handleVNLLayerSelector(std::int64_t layer);
    void layerChangedInSummaryWindow(std::int64_t layer);
    void keysetChangedInSummaryWindow(std::int64_t keyset);
    void selectionChangedInSummaryWindowToGroup(std::int64_t group, std::int64_t control);
    // A display picked (data display index and group).
    void handleDisplay(std::int64_t display, std::int64_t group);

    std::int64_t selectedKeyset() const { return selectedKeyset_; }
    std::int64_t selectedLayer() const { return selectedLayer_; }
    std::int64_t selectedGroup() const { return selectedGroup_; }
    std::int64_t selectedControl() const { return selectedControl_; }
    std::int64_t modelDataGroupIndex() const { return modelDataGroupIndex_; }
    std::int64_t modelDataControlIndex() const { return modelDataControlIndex_; }
    bool displaySelected() const { return displaySelected_; }
    std::int64_t bank() const { return selectedBank_; }
    void setSelectedBank(std::int64_t bank) { selectedBank_ = bank; }
    void selectedDisplay(std::int64_t& display, std::int64_t& group) const;
    bool capturing() const { return capturing_; }

    void setSelectedKeyset(std::int64_t keyset);
    void setSelectedLayer(std::int64_t layer);
    void setSelectedGroup(std::int64_t group);
    void setSelectedControl(std::int64_t control);
    void setSelectedDisplay(std::int64_t display, std::int64_t group);
    // The lock button and VNLLockStateChange.
    void setKeysetLockState(bool locked);

    // 'VCtl' 0 for the previous control, then 1 for the new one (data addresses).
    void updateHardwareControls(std::int64_t previousGroup, std::int64_t previousControl,
                                std::int64_t newGroup, std::int64_t newControl);

    // ---- Notifications posted by the controller --------------------------
    template <NotificationType N>
    void notifyWithMessage(const N& notification) {
        context_.notifications.post(notification, this);
    }
    void notifyOfControlChange(std::int64_t control, std::int64_t group);
    void notifyOfControlChange(std::int64_t control, std::int64_t group, std::int64_t layer);
    void notifyOfDisplaySelection(std::int64_t display, std::int64_t group);
    void notifyOfDisplaySelection(std::int64_t display, std::int64_t group, std::int64_t layer);
    void notifyOfRemoteControlChange(std::int64_t control, std::int64_t group,
                                     bool visibleEditorUpdate);
    void notifyOfRemoteDisplayChange(std::int64_t display, std::int64_t group,
                                     bool visibleEditorUpdate);
    void notifyKeysetSummaryNeedsUpdate();
    void notifyOfControlPropertyChange(app::VNLControl* control);
    void notifyOfControlUserNameChange(app::VNLControl* control);
    void notifyOfControlOnColorChange(std::int64_t color, std::int64_t group, std::int64_t control);
    void notifyOfControlOffColorChange(std::int64_t color, std::int64_t group,
                                       std::int64_t control);
    NotificationCenter& notifications() const { return context_.notifications; }

    // ---- Windows ----------------------------------------------------------
    // How the inspector window is made (the inspector lives above the shell).
    using InspectorFactory =
        std::function<std::unique_ptr<QWidget>(VNLController&, const std::string& nibName)>;
    void setInspectorFactory(InspectorFactory factory) { inspectorFactory_ = std::move(factory); }
    // The inspector window once made.
    QWidget* inspectorWindow() const { return inspector_.get(); }
    void showInspector();
    void showMainWindow();
    // Another start of the application asked this one to come to the front:
    // the main window and the inspector, with the main window active.
    void showApplication();
    void showSummary();
    void showAboutBox();
    bool keysetSummaryIsVisible() const;
    // The windows that stand beside the main window (the inspector, the
    // summary, the product's units' windows): a window shown the first time
    // opens clear of those on screen.
    virtual QList<const QWidget*> windowsBesideThePicture() const;
    void setIconForKeyset(const app::VNLKeyset* keyset);
    void handlePeripheralsMenus(std::int64_t tag);

    // ---- Capture and inspector requests ---------------------------------
    void handleStartCapture();
    void handleEndCapture();
    void handleInspectorNeedsUpdate(const notification::VNLInspUpdate& update);

    // ---- Main menu ------------------------------------------------------
    // Enables, ticks and titles an item; false when it is disabled.
    virtual bool validateMenuItem(MenuItem& item) const;
    // A settings sheet is open: the menus show what can be done meanwhile
    // all along, not only while one of them is open (MainMenu).
    bool sheetIsOpen() const;
    // Runs a menu command if it is enabled now.
    void performMenuAction(MenuAction action, std::int64_t tag);

    // ---- Undoable edits ---------------------------------------------------
    // Where an edit lands: keyset, layer, data group and control (or display).
    struct EditAddress {
        std::int64_t keyset = 0;
        std::int64_t layer = 0;
        std::int64_t group = 0;
        std::int64_t index = 0;
    };
    // One entry per layer written: one, or numLayers when copying.
    using ActionList = std::vector<std::shared_ptr<const app::VNLAction>>;

    UndoManager& undoManager() { return undoManager_; }
    // The inspector's container, which insert edits read their action from.
    void setEditedActionContainer(const app::VNLActionContainer* container) {
        editedAction_ = container;
    }

    void handleUserNameChange(const notification::VNLUserNameChange& edit);
    void handleDisplayUserNameChange(const notification::VNLDisplayUserNameChange& edit);
    void handleLatchStyleChange(const notification::VNLLatchChange& edit);
    void handleOnColorChange(const notification::VNLColorChange& edit);
    void handleOffColorChange(const notification::VNLOffColorChange& edit);
    void handleBrightnessChange(const notification::VNLBrightnessChange& edit);
    void handleJogSensitivityChange(const notification::VNLJogSensChange& edit);
    void handleJoystickSensitivityChange(const notification::VNLJoySensChange& edit);
    void handleInsertEditedAction(const notification::VNLInsertEditedAction& edit);
    void handleDeleteAction(const notification::VNLDeleteAction& edit);
    void handleInsertEditedDisplayAction(const notification::VNLInsertEditedDisplayAction& edit);
    void handleDeleteDisplayAction(const notification::VNLDeleteDisplayAction& edit);

    void undoableSetUserName(const std::vector<std::string>& names, const EditAddress& at,
                             bool copyToAllLayers);
    void undoableSetDisplayUserName(const std::vector<std::string>& names, const EditAddress& at,
                                    bool copyToAllLayers);
    void undoableSetLatchStyle(const std::vector<bool>& latched, const EditAddress& at,
                               bool copyToAllLayers);
    void undoableSetOnColor(const std::vector<std::int64_t>& colors, const EditAddress& at,
                            bool copyToAllLayers);
    void undoableSetOffColor(const std::vector<std::int64_t>& colors, const EditAddress& at,
                             bool copyToAllLayers);
    void undoableSetBrightness(const std::vector<std::int64_t>& values, const EditAddress& at,
                               bool copyToAllLayers);
    void undoableSetJogSensitivity(const std::vector<std::int64_t>& values, const EditAddress& at,
                                   bool copyToAllLayers);
    void undoableSetJoystickSensitivity(const std::vector<std::int64_t>& values,
                                        const EditAddress& at, bool copyToAllLayers);
    void undoableInsertAction(const ActionList& actions, const EditAddress& at,
                              const std::string& undoName, bool copyToAllLayers);
    void undoableInsertDisplayAction(std::shared_ptr<const app::VNLAction> action,
                                     const EditAddress& at, const std::string& undoName);

    // ---- Keyset management ---------------------------------------------------
    // The dialogs keyset management asks (Qt's by default).
    void setKeysetPanels(std::unique_ptr<KeysetPanels> panels);
    KeysetPanels& keysetPanels();
    // The keysets menu: item 0 is fixed, item k + 1 selects keyset k. It is
    // filled as it is set: the menus are made after the model is loaded.
    void setKeysetsMenu(QMenu* menu);
    QMenu* keysetsMenu() const { return keysetsMenu_; }

    void handleNewKeyset();
    void handleExportKeyset();
    void handleImportKeyset();
    void handleCopyKeyset();
    void handlePasteKeyset();
    void handleClearKeyset();
    void handleDeleteKeyset();
    void handleLockUnlockMenu();
    void handleLockUnlockButton(bool locked);
    void handleOwnerMenu();
    void handleSetOneTouchRecord();
    void handleDefaultOneTouchRecord();
    void handleSetAllMenuItems(std::int64_t mode);
    void handleEmulationMenu(std::int64_t mode);
    // Sets the keyset's mode (selecting it) and tells the driver; undoable
    // when it changes. Turning emulation off is the "Disable Emulation" swap.
    void undoableSetEmulationMode(std::int64_t index, std::uint64_t mode);
    void handleKeysetsMenu(std::uint32_t tag, const std::string& title);
    void updateKeysetsMenu();
    // Whether the clipboard holds a keyset.
    bool clipboardHasKeyset() const;

    // Every change to the keyset list is undoable (deleting, and adding a
    // keyset made new or imported), so undo and redo only ever step back
    // and forth through lists that held one keyset per application.
    void undoableSwapKeyset(std::unique_ptr<app::VNLKeyset> keyset, std::int64_t index,
                            const std::string& undoName);
    // Deletes the keyset at the index; its undo puts it back under the same name.
    void undoableDeleteKeyset(std::int64_t index, const std::string& undoName);
    // The keyset at its index, selected; an owner keyset is the owner again.
    // Its undo deletes it under the same name.
    struct OwnerRecord {
        std::optional<std::string> bundleID;
        std::uint32_t signature = 0;
    };
    void undoableRestoreKeyset(std::unique_ptr<app::VNLKeyset> keyset, std::int64_t index,
                               std::optional<OwnerRecord> owner, const std::string& undoName);

    // ---- Stored settings ------------------------------------------------
    // Writes the model and the product's top-level keys now.
    void writeDataToDefaults();
    // A change of the model: it is written once the changes settle.
    void modelDidChange();
    // What the user was told when the settings file could not be read; none
    // while nothing was (or once the user closed it).
    UnreadableSettingsNotice* unreadableSettingsNotice() const {
        return unreadableSettingsNotice_;
    }
    void handleTerminateMessage();
    std::string ipAddress() const;
    void setIpAddress(std::string address);
    std::uint32_t ethernetPort() const;
    void setEthernetPort(std::uint32_t port);

    // The preferences sheet (modal to the main window).
    void showPreferencePanel();
    void okPrefsWindow();
    void cancelPrefsWindow();
    void prefsDidEnd(int returnCode);
    PreferencesSheet* preferencePanel() const { return preferencePanel_; }
    // The next up to three digits from position on, moving position past
    // them; none (position kept) when there is no digit there.
    static std::optional<std::string> nextFieldFromIpAddress(std::string_view address,
                                                             std::size_t& position);

    // The relay-port sheet of the selected keyset.
    void showAppPortPanel();
    void findAvailablePort();
    void appPortChanged();
    void okAppPortWindow();
    void cancelAppPortWindow();
    void appPortDidEnd(int returnCode);
    AppPortSheet* appPortPanel() const { return appPortPanel_; }
    // Validates every menu while a sheet is open; enables their items
    // again once none is.
    void menusFollowTheSheet();

  signals:
    void connectionStateChanged(bool connected);

  protected:
    // ---- Product hooks: the base logs that a product must supply them ----
    virtual std::unique_ptr<app::VNL_PrivateMessenger> makeMessenger();
    virtual std::unique_ptr<app::VNLModelData> makeModelData();
    virtual std::unique_ptr<app::VNLModelData> makeModelDataWithArchive(const plist::Dict& archive);
    virtual std::string keysetFileType() const;
    // The shape a keyset from a file or the clipboard must have.
    virtual app::KeysetArchiveCheck keysetArchiveCheck() const;
    virtual ProductNames controllerNames() const;
    virtual std::unique_ptr<QWidget> makeKeysetSummaryController();
    virtual std::unique_ptr<QWidget> makeAboutBoxController();
    // The inspector window from the interface of that name; none in a build
    // without an inspector.
    virtual std::unique_ptr<QWidget> makeInspector(const std::string& nibName) {
        return inspectorFactory_ ? inspectorFactory_(*this, nibName) : nullptr;
    }
    virtual void setupPreferencePanel();
    virtual bool validatePreferences();
    virtual void collectPreferences();
    virtual void setOpenStatesForPeripheralWindows();
    virtual void saveOpenStatesForPeripheralWindows();
    virtual void openPeripheralWindow(std::int64_t index);
    virtual void handleMainWindowChange(QWidget* window);
    // A display picked in a display matrix of the main window (on-screen
    // display group and display).
    virtual void handleVNLDisplay(std::int64_t group, std::int64_t display);
    virtual std::string inspectorNibName() const { return "Inspector"; }
    virtual bool needsSetup() const { return false; }
    virtual void getGlobalDefaults() {}
    // The product's top-level keys, added to what writeDataToDefaults writes.
    virtual void saveGlobalDefaults(plist::Dict& /*values*/) const {}
    // Hands the installation check to the installer, which shows its window
    // only when something must be installed.
    virtual void startInstall(const ProductNames& names, bool setup);
    virtual void startUninstall(const ProductNames& names);
    // The installer's window closed with `code`.
    void installerDidEnd(int code);
    // An image of the application's resources; a null one when there is none.
    virtual QPixmap imageNamed(const QString& name) const;

    // The commands of the items validation enabled.
    virtual void runMenuAction(MenuAction action, std::int64_t tag);

    void setConstantServer(std::unique_ptr<app::VNL_Constant_Server> server);
    // Selects the edit's keyset and layer everywhere (controller, model,
    // driver) where they are not the selected ones.
    void moveSelectionTo(const EditAddress& at);
    void setDisplaySelected(bool selected) { displaySelected_ = selected; }
    void setupEthernetPreferences();
    bool validateEthernetPreferences();
    void collectEthernetPreferences();
    const ShellContext& context() const { return context_; }
    std::unique_ptr<app::VNL_PrivateMessenger>& messengerSlot() { return messenger_; }

    QPixmap notConnectedImage;
    QPixmap connectedImage;
    QPixmap genericAppIcon;

  private:
    // The inspector, once it and the main window are made: a tool window of
    // the main window, which never covers a dialog, at its stored place or
    // beside the unit's picture (the picture moved as little as that needs).
    void placeInspector();
    // The main window's place in the settings (the main interface file names
    // none: the window would otherwise open wherever it was made).
    static constexpr char kMainWindowFrameName[] = "VNLMainWindPos";
    static constexpr char kSummaryFrameName[] = "VNLKeySumPos";
    // ---- Edits ----
    EditAddress modelSelection() const;
    std::vector<std::int64_t> layersWritten(const EditAddress& at, bool copyToAllLayers) const;
    // The control an edit shows: in the given layer, or the last when copying.
    app::VNLControl* editedControl(const EditAddress& at, bool copyToAllLayers) const;
    bool isModelSelection(const app::VNLControl* control) const;
    // Moves the selection everywhere (controller, model, driver, hardware
    // highlight) to the control or display an undo or redo changed.
    void reselectControl(const EditAddress& at);
    void reselectDisplay(const EditAddress& at);
    // Selects the edited control's on-screen address through the setters.
    void selectOnscreen(const EditAddress& at);
    template <typename Value>
    std::vector<Value> valuesForLayers(Value value, bool copyToAllLayers) const;
    // The on or off colour (OnColor or OffColor), with its undo entry.
    void setColor(const std::vector<std::int64_t>& colors, const EditAddress& at,
                  bool copyToAllLayers, app::ControlProperty side);
    void setIntegerProperty(const std::vector<std::int64_t>& values, const EditAddress& at,
                            bool copyToAllLayers, app::ControlProperty property);
    // (layer, value) pairs; the undoable operation under the two above.
    using LayerValues = std::vector<std::pair<std::int64_t, std::int64_t>>;
    void setIntegerPropertyInLayers(const LayerValues& values, const EditAddress& at,
                                    app::ControlProperty property);

    // ---- Keysets ----
    // A keyset new to the list, at its end and selected, as an undoable edit.
    void addKeysetAndSelect(std::unique_ptr<app::VNLKeyset> keyset, const std::string& undoName);
    std::unique_ptr<app::VNLKeyset> keysetFromArchive(const plist::Dict& archive,
                                                      const char* source);
    std::int64_t indexOfMatchingKeyset(std::uint32_t signature,
                                       const std::optional<std::string>& bundleID) const;
    // False, with the reason told, when an import may not replace the
    // application's keyset (the first of those matching).
    bool mayBeReplacedByImport(const std::vector<std::int64_t>& matching, const std::string& name);
    void swapInKeyset(std::unique_ptr<app::VNLKeyset> keyset, const std::string& undoName);
    void appendKeysetMenuItem(std::int64_t index);
    void titleKeysetMenuItem(QAction& item, const app::VNLKeyset& keyset);

    void loadModel();
    // The settings file cannot be read: it is moved aside (kept whole under a
    // name of its own) so that the settings can be stored again, and the
    // user is told. True when it was moved.
    bool setAsideUnreadableSettings(UnreadableSettingsNotice::Found found);
    void showUnreadableSettingsNotice();
    void askDriverForEditPosition();
    void showSelectedKeyset();
    void postStartupSelection();
    void registerForNotifications();
    bool isValidDataAddress(std::int64_t group, std::int64_t control) const;
    bool isValidPosition(std::uint32_t keyset, std::uint32_t layer, std::uint32_t group,
                         std::uint32_t control) const;
    void logRefused(const char* what, std::uint32_t first, std::uint32_t second,
                    log::RateLimiter& limit) const;
    void storeModelSelection();
    void queueConnectionStateChange();

    // Whether `keyset` (the one an undo or redo step changes) is locked;
    // `why` then says so, naming the keyset and the `step`.
    bool heldByALock(std::optional<std::int64_t> keyset, const char* step, std::string& why) const;
    bool validateKeysetItem(MenuItem& item, const app::VNLKeyset& keyset) const;
    bool validateOwnerItem(MenuItem& item, const app::VNLKeyset& keyset) const;
    // The field's text when it is a number from low to high; otherwise the
    // field is selected, the user is told why, and there is none.
    std::optional<std::uint32_t> validateTextField(QLineEdit* field, std::uint32_t low,
                                                   std::uint32_t high, const QString& message,
                                                   QLabel* messageLabel);

    ShellContext context_;
    std::unique_ptr<app::VNLModelData> modelData_;
    std::unique_ptr<app::VNL_Constant_Server> constantServer_;
    std::unique_ptr<app::VNL_PrivateMessenger> messenger_;

    bool capturing_ = false;
    bool isWindowAwake_ = false;
    bool amIAwake_ = false;
    bool isAppFinishedLaunching_ = false;
    bool isWindowKey_ = false;
    bool displaySelected_ = false;
    bool connected_ = false;
    bool installDone_ = false;

    std::int64_t selectedKeyset_ = 0;
    std::int64_t selectedLayer_ = 0;
    std::int64_t selectedGroup_ = 0;
    std::int64_t selectedControl_ = 0;
    std::int64_t selectedDisplay_ = 0;
    std::int64_t selectedDisplayGroup_ = 0;
    std::int64_t selectedBank_ = 0;
    std::int64_t modelDataGroupIndex_ = 0;
    std::int64_t modelDataControlIndex_ = 0;
    std::int64_t peripheralIndex_ = 0;

    QPointer<QWidget> mainWindow_;
    QPointer<QLabel> keysetNameField_;
    QPointer<QLabel> keysetIcon_;
    QPointer<QAbstractButton> lockButton_;
    QPointer<QAction> connectionMenu_;
    QPointer<QAction> connectionMenuItem_;
    QPointer<QMenu> keysetsMenu_;
    QPointer<PreferencesSheet> preferencePanel_;
    QPointer<AppPortSheet> appPortPanel_;
    // After the main window's outlet, so it is gone first.
    std::unique_ptr<WindowFramePlace> mainWindowPlace_;
    std::unique_ptr<QWidget> inspector_;
    // After the inspector, so it writes the place while the inspector stands.
    std::unique_ptr<WindowFramePlace> inspectorPlace_;
    bool inspectorPlaced_ = false;
    std::unique_ptr<QWidget> summaryController_;
    std::unique_ptr<WindowFramePlace> summaryPlace_;
    std::unique_ptr<QWidget> aboutBoxController_;
    // After the windows it serves, so it is gone before them.
    WindowMenus windowMenus_{[this](QWidget* window) { handleMainWindowChange(window); }};
    std::unique_ptr<VNLInstallerController> installer_;
    std::unique_ptr<VNLUninstallerController> uninstaller_;

    runloop::Timer connectionTimer_;
    runloop::Timer writeTimer_;
    // The notice waiting for the main window, and the one shown.
    std::optional<std::pair<UnreadableSettingsNotice::Found, std::optional<std::string>>>
        pendingSettingsNotice_;
    QPointer<UnreadableSettingsNotice> unreadableSettingsNotice_;
    // An unreadable file that could not be moved aside is tried once: the
    // user has been told that changes cannot be stored.
    bool settingsCannotBeStored_ = false;
    mutable log::RateLimiter refusedControlLog_;
    mutable log::RateLimiter refusedPositionLog_;
    std::vector<NotificationCenter::Observation> observations_;

    UndoManager undoManager_;
    const app::VNLActionContainer* editedAction_ = nullptr;
    std::unique_ptr<KeysetPanels> keysetPanels_;
    InspectorFactory inspectorFactory_;
};

}  // namespace vnl::shell
