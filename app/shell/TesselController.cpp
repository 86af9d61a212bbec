/*
 * Specialises VNLController for this product. Through the base's hooks it supplies the messenger,
 * the model data, the archive check, the constant server and the product names. It adds four unit
 * windows (KD, KDW, KDW2 and Ky), whose controllers are made on first show and kept in units_. The
 * stand-alone flags live in the model; they are edited in the preferences sheet, sent to the
 * driver through the messenger and saved as top-level defaults. The Ky unit's menu is inserted
 * into the main menu bar while its window is in front. Its group edits are recorded as snapshot
 * pairs on the undo manager, so that undo and redo swap between them.
 */
#include "app/shell/TesselController.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselLayer.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/model/VNLArchiveReader.h"
#include "app/shell/MainMenu.h"
#include "app/shell/PreferencesSheet.h"
#include "app/shell/VNLNotifications.h"
#include "app/shell/about/VNLAboutBoxController.h"
#include "app/shell/summary/TesselKeysetSummaryController.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// A radio controller's value packs the control into its low eight bits and the group above them.
// For example, 0x0305 gives control 5 of group 3.
constexpr int kControlBits = 8;
constexpr std::int64_t kControlMask = 0xFF;
// These are indices into hardwareImages_; setHardwareGraphics maps the model's finish onto them.
constexpr std::size_t kDarkImage = 0;
constexpr std::size_t kSilverImage = 1;

// The finish the user chose; a top-level key that only the application reads.
constexpr char kHardwareStyleKey[] = "VNLHardwareStyle";

// These arrays are indexed by Unit, in the same order as the preference boxes and the show methods
// in collectPreferences.
const char* const kUnitNibNames[] = {"ExpanderNib", "TesselKDW", "TesselKDW2", "TesselKy"};
const char* const kUnitNames[] = {"KD", "KDW", "KDW2", "24-channel"};
// What a greyed unit window item says: the Preferences' stand-alone box that
// turns its window on (the expander's window is off while any is ticked).
const char* const kUnitWindowOffReasons[] = {
    "off while a stand-alone unit is ticked in Preferences",
    "tick \u201cKDW expander stand-alone\u201d in Preferences",
    "tick \u201cKDW2 expander stand-alone\u201d in Preferences",
    "tick \u201c24-channel unit stand-alone\u201d in Preferences"};

}  // namespace

TesselController::TesselController(ShellContext context) : VNLController(context) {
    // The constant server is set at construction, because keysetArchiveCheck and handleVNLDisplay
    // read it.
    setConstantServer(std::make_unique<app::Tessel_Constant_Server>());
}

TesselController::~TesselController() = default;

app::TesselModelData* TesselController::tesselModel() const {
    // The result is null until the base has made model data, or when that data is of another
    // class, so every caller checks it.
    return dynamic_cast<app::TesselModelData*>(modelData());
}

app::TesselMessenger* TesselController::tesselMessenger() const {
    return dynamic_cast<app::TesselMessenger*>(messenger());
}

// ---- Hooks of the base ------------------------------------------------------------

std::unique_ptr<app::VNL_PrivateMessenger> TesselController::makeMessenger() {
    // The messenger gets the main thread's descriptor watcher and scheduler from the context, and
    // reports back to this controller.
    return std::make_unique<app::TesselMessenger>(
        app::MessengerLoop{context().ports, context().timers}, *this);
}

app::KeysetArchiveCheck TesselController::keysetArchiveCheck() const {
    return app::KeysetArchiveCheck({constantServer(), constantServer().numLayers(),
                                    app::TesselLayer::kNumGroups,
                                    app::TesselLayer::kNumDisplayGroups});
}

std::unique_ptr<app::VNLModelData> TesselController::makeModelData() {
    return std::make_unique<app::TesselModelData>();
}

std::unique_ptr<app::VNLModelData> TesselController::makeModelDataWithArchive(
    const plist::Dict& archive) {
    return std::make_unique<app::TesselModelData>(
        app::VNLArchiveReader(archive, common::VNL_Key_ModelData));
}

ProductNames TesselController::controllerNames() const {
    // The values are positional and follow the order of ProductNames' fields, so the background
    // and launcher names also serve as their IDs.
    return {"tesselEthernet",
            "Tessel Ethernet",
            "TesselEthernetMIDIDriver.so",
            "TesselBackground",
            "TesselBackground",
            "TesselLauncher",
            "TesselLauncher",
            "Tessel uninstaller"};
}

std::unique_ptr<QWidget> TesselController::makeKeysetSummaryController() {
    return std::make_unique<TesselKeysetSummaryController>(*this);
}

std::unique_ptr<QWidget> TesselController::makeAboutBoxController() {
    return std::make_unique<VNLAboutBoxController>();
}

// ---- Start-up ---------------------------------------------------------------------

void TesselController::awakeFromNib() {
    VNLController::awakeFromNib();
    notConnectedImage = imageNamed("tessel_connect_icon_off.png");
    connectedImage = imageNamed("tessel_connect_icon_on.png");
    hardwareImages_[kDarkImage] = imageNamed("TesselQV_Slate.png");
    hardwareImages_[kSilverImage] = imageNamed("TesselQV.png");
    // Without a model yet, the dark finish is shown.
    const std::int64_t style =
        tesselModel() ? tesselModel()->hardwareStyle() : app::TesselModelData::kDarkFinish;
    checkConnection();
    // The connection state is checked before the hardware picture is set.
    setHardwareGraphics(style);
}

void TesselController::setHardwareGraphics(std::int64_t style) {
    const std::size_t image =
        style == app::TesselModelData::kSilverFinish ? kSilverImage : kDarkImage;
    // The image view may not exist yet. The style-change notification is posted either way.
    if (hardwareImage_) {
        hardwareImage_->setPixmap(hardwareImages_[image]);
    }
    notifyWithMessage(notification::VNLHdwStyChg{});
}

void TesselController::windowDidBecomeKey(QWidget* window) {
    VNLController::windowDidBecomeKey(window);
    // Only the main window's first activation passes this check, so later activations leave the
    // unit windows as the user left them.
    if (!window || window != mainWindow() || windowAlreadyBecameKey_) {
        return;
    }
    windowAlreadyBecameKey_ = true;
    if (tesselMessenger() && tesselModel()) {
        // The KD stand-alone state is sent to the driver once, on that first activation.
        tesselMessenger()->sendStandaloneKDState(tesselModel()->standaloneKD());
    }
    // At most one unit window is opened, tested in the order KDW, KDW2, KD, Ky. If several flags
    // are set, the first one in that order wins.
    if (standaloneFlag(KDW)) {
        showKDW();
    } else if (standaloneFlag(KDW2)) {
        showKDW2();
    } else if (standaloneFlag(KD)) {
        showExpander();
    } else if (standaloneFlag(Ky)) {
        showKy();
        // For Ky, the LCD button group and its control 0 are selected and announced, so the window
        // opens with a control chosen.
        setSelectedGroup(kTesselKyLCDButtonGroup);
        setSelectedControl(0);
        notifyOfControlChange(0, kTesselKyLCDButtonGroup);
    }
}

// ---- Unit windows -----------------------------------------------------------------

bool TesselController::standaloneFlag(Unit unit) const {
    const app::TesselModelData* model = tesselModel();
    if (!model) {
        return false;
    }
    switch (unit) {
        case KD:
            return model->standaloneKD();
        case KDW:
            return model->standaloneKDW();
        case KDW2:
            return model->standaloneKDW2();
        // Any value other than KD, KDW or KDW2 is taken as Ky.
        default:
            return model->standaloneKy();
    }
}

void TesselController::setStandaloneFlag(Unit unit, bool on) {
    app::TesselModelData* model = tesselModel();
    if (!model) {
        return;
    }
    switch (unit) {
        case KD:
            model->setStandaloneKD(on);
            break;
        case KDW:
            model->setStandaloneKDW(on);
            break;
        case KDW2:
            model->setStandaloneKDW2(on);
            break;
        default:
            model->setStandaloneKy(on);
            break;
    }
}

// The result is false when there is no messenger yet; otherwise it is the messenger's own result.
bool TesselController::sendStandaloneState(Unit unit, bool on) {
    app::TesselMessenger* messenger = tesselMessenger();
    if (!messenger) {
        return false;
    }
    switch (unit) {
        case KD:
            return messenger->sendStandaloneKDState(on);
        case KDW:
            return messenger->sendStandaloneKDWState(on);
        case KDW2:
            return messenger->sendStandaloneKDW2State(on);
        default:
            return messenger->sendStandaloneKyState(on);
    }
}

UnitWindowController* TesselController::unitController(Unit unit) const {
    // The result may be null, because a unit's controller exists only after its window has first
    // been shown.
    return units_[unit].get();
}

QWidget* TesselController::unitWindow(Unit unit) const {
    return units_[unit] ? units_[unit]->window() : nullptr;
}

QList<const QWidget*> TesselController::windowsBesideThePicture() const {
    QList<const QWidget*> windows = VNLController::windowsBesideThePicture();
    // A unit never shown adds a null entry.
    for (int unit = 0; unit < kUnitCount; ++unit) {
        windows.append(unitWindow(static_cast<Unit>(unit)));
    }
    return windows;
}

bool TesselController::isUnitWindowKey(Unit unit) const {
    const QWidget* window = unitWindow(unit);
    return window && window->isActiveWindow();
}

void TesselController::showUnit(Unit unit) {
    // The controller is made on first show only. The Ky controller is also kept in tKyController_,
    // which the menu and edit handlers need; they do nothing while it is null.
    if (!units_[unit]) {
        if (unit == Ky) {
            auto ky = makeTesselKyController();
            tKyController_ = ky.get();
            units_[unit] = std::move(ky);
        } else {
            units_[unit] = makeUnitWindowController(kUnitNibNames[unit]);
        }
        // The factory may return nothing. Then nothing is stored, and the next call tries again.
        if (!units_[unit]) {
            log::info("no window for the %s unit in this build", kUnitNames[unit]);
            return;
        }
    }
    // Chosen from the Window menu, a window already open behind others
    // comes to the front.
    if (QWidget* window = unitWindow(unit)) {
        WindowMenus::bringToFront(*window);
    }
}

void TesselController::closeUnit(Unit unit) {
    QWidget* window = unitWindow(unit);
    // Only a visible window is closed, and its controller stays in units_ for the next show.
    if (window && window->isVisible()) {
        window->close();
    }
}

void TesselController::showExpander() {
    showUnit(KD);
}

void TesselController::showKDW() {
    showUnit(KDW);
    notifyWithMessage(notification::VNLSelectedLayerChange{});
}

void TesselController::showKDW2() {
    showUnit(KDW2);
    notifyWithMessage(notification::VNLSelectedLayerChange{});
}

void TesselController::showKy() {
    showUnit(Ky);
    if (QWidget* window = unitWindow(Ky)) {
        // Ky's window is also raised and activated after being brought to the front.
        window->raise();
        window->activateWindow();
    }
    notifyWithMessage(notification::VNLSelectedLayerChange{});
}

// ---- The 24-channel unit's menu -------------------------------------------------

void TesselController::setMainMenu(QMenuBar* menu) {
    mainMenu_ = menu;
    windowMenus().setMainMenu(menu);
}

void TesselController::setTesselKyMenu(QMenu* menu, QMenu* addToGroup, QMenu* deleteGroup,
                                       QMenu* selectGroup) {
    tesselKyMenu_ = menu;
    addToGroupMenu_ = addToGroup;
    deleteGroupMenu_ = deleteGroup;
    selectGroupMenu_ = selectGroup;
}

// The unit's menu belongs to its window: it stays while the user goes from
// that window to the inspector or another window that serves it (a click on
// the menu's title in the inspector's bar brings the inspector to the front
// first), and goes when another surface window comes to the front or the
// unit's window closes.
void TesselController::handleMainWindowChange(QWidget* window) {
    // Until both the menu bar and the Ky menu have been set, nothing changes.
    if (!mainMenu_ || !tesselKyMenu_) {
        return;
    }
    const QWidget* ky = unitWindow(Ky);
    const bool kyInFront = window && window == ky;
    if (kyInFront && !tesselKyMenuActive_) {
        tesselKyMenuActive_ = true;
        const QList<QAction*> menus = mainMenu_->actions();
        // The menu goes in at kTesselKyMenuIndex. When the bar has fewer menus than that, before
        // is null and the menu is appended.
        QAction* before = menus.size() > kTesselKyMenuIndex ? menus[kTesselKyMenuIndex] : nullptr;
        mainMenu_->insertMenu(before, tesselKyMenu_);
    } else if (tesselKyMenuActive_ && !kyInFront &&
               (isSurfaceWindow(window) || !ky || !ky->isVisible())) {
        tesselKyMenuActive_ = false;
        mainMenu_->removeAction(tesselKyMenu_->menuAction());
    }
}

bool TesselController::isSurfaceWindow(const QWidget* window) const {
    if (!window) {
        return false;
    }
    // The main window counts as a surface window, as does every unit window already made.
    if (mainWindow() && window == mainWindow()->window()) {
        return true;
    }
    for (int unit = 0; unit < kUnitCount; ++unit) {
        if (window == unitWindow(static_cast<Unit>(unit))) {
            return true;
        }
    }
    return false;
}

void TesselController::fillGroupMenuItem(QMenu* menu, int index, const QString& title,
                                         MenuAction action) {
    const QList<QAction*> items = menu->actions();
    // An existing item is renamed, rebound and re-enabled in place. An index past the end adds one
    // new item.
    if (index < items.size()) {
        items[index]->setText(title);
        MainMenu::bind(*items[index], action, index);
        items[index]->setEnabled(true);
    } else {
        MainMenu::addCommand(*menu, title, action, index, *this)->setEnabled(true);
    }
}

void TesselController::updateTesselKyGroupMenus() {
    const app::TesselModelData* model = tesselModel();
    if (!model || !addToGroupMenu_ || !deleteGroupMenu_ || !selectGroupMenu_) {
        return;
    }
    const app::TesselLayer* layer = model->selectedTesselLayer();
    // Without a selected layer the group count is 0, so every group item is removed.
    const auto groups = static_cast<int>(layer ? layer->buttonGroups().count() : 0);
    const auto items = static_cast<int>(addToGroupMenu_->actions().size());
    // The loop runs to the larger of the group count and the Add menu's item count, so surplus
    // items go. For example, with 2 groups and 4 items, i = 0 and 1 fill items, and i = 2 and 3
    // each remove the item at index 2: first the old third item, then the old fourth once it has
    // shifted down.
    for (int i = 0; i < std::max(groups, items); ++i) {
        if (i < groups) {
            const QString title = QString::fromStdString(layer->buttonGroups().nameOf(i));
            fillGroupMenuItem(addToGroupMenu_, i, title, MenuAction::handleAddToGroupMenu);
            fillGroupMenuItem(deleteGroupMenu_, i, title, MenuAction::handleDeleteGroupMenu);
            fillGroupMenuItem(selectGroupMenu_, i, title, MenuAction::handleSelectGroupMenu);
            continue;
        }
        for (QMenu* menu :
             {addToGroupMenu_.data(), deleteGroupMenu_.data(), selectGroupMenu_.data()}) {
            const QList<QAction*> present = menu->actions();
            if (groups < present.size()) {
                QAction* item = present[groups];
                menu->removeAction(item);
                // The item leaves the menu at once and is deleted later, from the event loop.
                item->deleteLater();
            }
        }
    }
}

void TesselController::handleAddToGroupMenu(std::int64_t group) {
    if (tKyController_) {
        tKyController_->addSelectionToGroup(group);
    }
}

void TesselController::handleDeleteGroupMenu(std::int64_t group) {
    if (tKyController_) {
        tKyController_->deleteGroup(group);
    }
}

void TesselController::handleSelectGroupMenu(std::int64_t group) {
    if (tKyController_) {
        tKyController_->selectGroup(group);
    }
}

void TesselController::handleTesselKyMenuItems(std::int64_t tag) {
    if (tKyController_) {
        tKyController_->handleTesselKyMenuItems(tag);
    }
}

// ---- The 24-channel unit's group commands as edits ---------------------------------

app::TesselLayer* TesselController::tesselLayerAt(const EditAddress& at) const {
    const app::TesselModelData* model = tesselModel();
    // The keyset index is range-checked here. The cast gives null for a layer of another class.
    if (!model || at.keyset < 0 || at.keyset >= model->numberOfKeysets()) {
        return nullptr;
    }
    return dynamic_cast<app::TesselLayer*>(model->keysetAtIndex(at.keyset)->layerAtIndex(at.layer));
}

void TesselController::tesselKyLayerDidChange(app::TesselKyLayerSnapshot before,
                                              const std::string& editName) {
    const app::TesselModelData* model = tesselModel();
    if (!model) {
        return;
    }
    const EditAddress at{model->selectedKeysetIndex(), model->selectedLayerIndex()};
    const app::TesselLayer* layer = tesselLayerAt(at);
    // No undo step is recorded when the layer still equals the snapshot, compared over the same
    // buttons that the snapshot covers.
    if (!layer || app::TesselKyLayerSnapshot::of(*layer, before.wholeButtons()) == before) {
        return;
    }
    // The snapshot holds the state from before the edit, so undoing puts that state back.
    registerTesselKyRestore(std::make_shared<const app::TesselKyLayerSnapshot>(std::move(before)),
                            at, editName);
    modelDidChange();
}

void TesselController::registerTesselKyRestore(
    std::shared_ptr<const app::TesselKyLayerSnapshot> snapshot, const EditAddress& at,
    const std::string& editName) {
    // The closure owns the snapshot through the shared pointer and copies the address and the
    // name. It is registered under the keyset index.
    undoManager().registerUndo([this, snapshot = std::move(snapshot), at, editName] {
        undoableRestoreTesselKyLayer(snapshot, at, editName);
    }, at.keyset);
    undoManager().setActionName(editName);
}

void TesselController::undoableRestoreTesselKyLayer(
    std::shared_ptr<const app::TesselKyLayerSnapshot> snapshot, const EditAddress& at,
    const std::string& editName) {
    app::TesselLayer* layer = tesselLayerAt(at);
    if (!layer) {
        log::info("24-channel unit: the keyset of the edit \"%s\" is gone; nothing to put back",
                  editName.c_str());
        return;
    }
    // The driver takes groups for its selected layer, and the user sees
    // what changed.
    moveSelectionTo(at);
    // The current state is captured before restoring and registered as the inverse step, so undo
    // and redo keep swapping between the two snapshots.
    auto replaced = std::make_shared<const app::TesselKyLayerSnapshot>(
        app::TesselKyLayerSnapshot::of(*layer, snapshot->wholeButtons()));
    snapshot->restoreTo(*layer);
    registerTesselKyRestore(std::move(replaced), at, editName);
    if (app::TesselMessenger* messenger = tesselMessenger()) {
        messenger->sendUpdateTesselKyGroupsMessage(layer->buttonGroups().archive(), at.keyset);
        // Groups are always sent to the driver. LCD buttons are sent only when the snapshot
        // covered buttons.
        if (!snapshot->wholeButtons().empty()) {
            messenger->updateTesselKyLCDButtons(snapshot->buttons(), snapshot->displays(),
                                                at.keyset, at.layer);
        }
    }
    if (tKyController_) {
        tKyController_->groupsDidChange();
    }
    updateTesselKyGroupMenus();
    notifyKeysetSummaryNeedsUpdate();
    notifyOfRemoteControlChange(selectedControl(), selectedGroup(), true);
    modelDidChange();
}

// ---- Selection from the product's widgets ------------------------------------------

void TesselController::reverseRBButtons() {
    app::TesselKeyset* keyset = tesselModel() ? tesselModel()->selectedTesselKeyset() : nullptr;
    if (!keyset) {
        return;
    }
    // The flag is toggled, and the new value is then sent as 1 or 0 for the selected keyset.
    keyset->setReverseRBButtons(!keyset->reverseRBButtons());
    if (messenger()) {
        messenger()->updateProperty(app::KeysetProperty::ReverseRBButtons,
                                    keyset->reverseRBButtons() ? 1 : 0,
                                    tesselModel()->selectedKeysetIndex());
    }
    modelDidChange();
}

void TesselController::radioControllerChangedState(std::int64_t value) {
    // The value is split as in the constants above: 0x0305 calls handleVNLControl(5, 3).
    handleVNLControl(value & kControlMask, value >> kControlBits);
}

void TesselController::handleVNLDisplay(std::int64_t group, std::int64_t display) {
    setDisplaySelected(true);
    // The on-screen group and display are translated to data ones. When nothing matches, the
    // display is still marked selected, but no index changes.
    const auto data = constantServer().onscreenDisplayGroupToDataDisplayGroup(group, display);
    if (!data) {
        return;
    }
    setSelectedDisplay(data->index, data->group);
    notifyOfDisplaySelection(data->index, data->group);
}

// ---- Preferences -----------------------------------------------------------------

void TesselController::handleStandaloneCheckBoxEnablingForKD(bool kd, bool kdw, bool kdw2,
                                                             bool ky) {
    PreferencesSheet* sheet = preferencePanel();
    if (!sheet) {
        return;
    }
    // Each box is enabled only while none of the other three is ticked, so the sheet lets at most
    // one be ticked. With KDW ticked, the KD, KDW2 and Ky boxes are disabled, and KDW stays
    // enabled so it can be unticked.
    sheet->standaloneKDCheckBox->setEnabled(!kdw && !kdw2 && !ky);
    sheet->standaloneKDWCheckBox->setEnabled(!kd && !kdw2 && !ky);
    sheet->kdw2CheckBox->setEnabled(!kd && !kdw && !ky);
    sheet->standaloneKyCheckBox->setEnabled(!kd && !kdw && !kdw2);
}

void TesselController::handleStandaloneCheckBox() {
    PreferencesSheet* sheet = preferencePanel();
    if (!sheet) {
        return;
    }
    handleStandaloneCheckBoxEnablingForKD(
        sheet->standaloneKDCheckBox->isChecked(), sheet->standaloneKDWCheckBox->isChecked(),
        sheet->kdw2CheckBox->isChecked(), sheet->standaloneKyCheckBox->isChecked());
}

void TesselController::setupPreferencePanel() {
    PreferencesSheet* sheet = preferencePanel();
    const app::TesselModelData* model = tesselModel();
    if (!sheet || !model) {
        return;
    }
    setupEthernetPreferences();
    const bool kd = model->standaloneKD(), kdw = model->standaloneKDW(),
               kdw2 = model->standaloneKDW2(), ky = model->standaloneKy();
    // Enabling follows the model's flags before the boxes are filled. UniqueConnection keeps a
    // repeated setup from connecting the handler twice.
    handleStandaloneCheckBoxEnablingForKD(kd, kdw, kdw2, ky);
    sheet->standaloneKDCheckBox->setChecked(kd);
    sheet->standaloneKDWCheckBox->setChecked(kdw);
    sheet->kdw2CheckBox->setChecked(kdw2);
    sheet->standaloneKyCheckBox->setChecked(ky);
    for (QCheckBox* box : {sheet->standaloneKDCheckBox, sheet->standaloneKDWCheckBox,
                           sheet->kdw2CheckBox, sheet->standaloneKyCheckBox}) {
        connect(box, &QCheckBox::toggled, this, &TesselController::handleStandaloneCheckBox,
                Qt::UniqueConnection);
    }
    if (QAbstractButton* finish =
            sheet->hardwareStyleRadioGroup->button(static_cast<int>(model->hardwareStyle()))) {
        finish->setChecked(true);
    }
}

bool TesselController::validatePreferences() {
    return validateEthernetPreferences();
}

void TesselController::collectPreferences() {
    PreferencesSheet* sheet = preferencePanel();
    app::TesselModelData* model = tesselModel();
    if (!sheet || !model) {
        return;
    }
    collectEthernetPreferences();
    const std::array<QCheckBox*, kUnitCount> boxes{
        sheet->standaloneKDCheckBox, sheet->standaloneKDWCheckBox, sheet->kdw2CheckBox,
        sheet->standaloneKyCheckBox};
    // Every unit's flag is written to the model and sent to the driver, whether it changed or not.
    for (int unit = KD; unit < kUnitCount; ++unit) {
        const bool on = boxes[unit]->isChecked();
        setStandaloneFlag(static_cast<Unit>(unit), on);
        sendStandaloneState(static_cast<Unit>(unit), on);
    }
    const int style = sheet->hardwareStyleRadioGroup->checkedId();
    // checkedId is -1 when no finish is checked, and then the model keeps its style.
    if (style >= 0) {
        model->setHardwareStyle(style);
        setHardwareGraphics(style);
    }
    // This is ordered like boxes and the Unit values, so boxes[unit] and show[unit] refer to the
    // same unit.
    const std::array<void (TesselController::*)(), kUnitCount> show{
        &TesselController::showExpander, &TesselController::showKDW, &TesselController::showKDW2,
        &TesselController::showKy};
    for (int unit = KD; unit < kUnitCount; ++unit) {
        // Ticked units' windows open or come forward, and unticked ones close.
        if (boxes[unit]->isChecked()) {
            (this->*show[unit])();
        } else {
            closeUnit(static_cast<Unit>(unit));
        }
    }
}

// ---- Top-level keys ---------------------------------------------------------------

void TesselController::getGlobalDefaults() {
    // The top-level defaults are read into the controller and the model. Without a model nothing
    // is read.
    app::TesselModelData* model = tesselModel();
    if (!model) {
        return;
    }
    const prefs::Domain& defaults = context().defaults;
    const auto address = defaults.value(common::VNL_Key_IPAddress);
    const auto port = defaults.value(common::VNL_Key_EthernetPort);
    // The address and port are applied only together: if either is missing or has another type,
    // both stay as they were.
    if (address && address->string() && port && port->uint32()) {
        setIpAddress(*address->string());
        setEthernetPort(*port->uint32());
    }
    if (const auto kd = defaults.value(common::VNL_Key_StandaloneKD); kd && kd->boolean()) {
        model->setStandaloneKD(*kd->boolean());
    }
    // The style is read through uint32; when that gives nothing, the model keeps its style.
    if (const auto style = defaults.value(kHardwareStyleKey); style && style->uint32()) {
        model->setHardwareStyle(*style->uint32());
    }
}

void TesselController::saveGlobalDefaults(plist::Dict& values) const {
    const app::TesselModelData* model = tesselModel();
    if (!model) {
        return;
    }
    values.set(common::VNL_Key_IPAddress, plist::Value(ipAddress()));
    values.set(common::VNL_Key_EthernetPort, plist::Value(ethernetPort()));
    // The flags are written as the integers 0 or 1.
    values.set(common::VNL_Key_StandaloneKD, plist::Value(std::int64_t{model->standaloneKD()}));
    values.set(common::VNL_Key_StandaloneKDW, plist::Value(std::int64_t{model->standaloneKDW()}));
    values.set(common::VNL_Key_StandaloneKDW2, plist::Value(std::int64_t{model->standaloneKDW2()}));
    values.set(kHardwareStyleKey, plist::Value(model->hardwareStyle()));
}

// ---- Menu --------------------------------------------------------------------------

bool TesselController::validateProductItem(MenuItem& item) const {
    const app::TesselModelData* model = tesselModel();
    switch (item.action) {
        case MenuAction::reverseRBButtons: {
            const app::TesselKeyset* keyset = model ? model->selectedTesselKeyset() : nullptr;
            // The check mark mirrors the keyset's flag. The item is disabled when there is no
            // keyset or the keyset is locked.
            item.checked = keyset && keyset->reverseRBButtons();
            item.enabled = keyset && !keyset->locked();
            return true;
        }
        case MenuAction::showExpander:
            // The KD window item is enabled only while none of KDW, KDW2 and Ky is stand-alone.
            // Each of the others needs its own flag.
            validateUnitWindowItem(
                item, KD, !standaloneFlag(KDW) && !standaloneFlag(KDW2) && !standaloneFlag(Ky));
            return true;
        case MenuAction::showKDW:
            validateUnitWindowItem(item, KDW, standaloneFlag(KDW));
            return true;
        case MenuAction::showKDW2:
            validateUnitWindowItem(item, KDW2, standaloneFlag(KDW2));
            return true;
        case MenuAction::showKy:
            validateUnitWindowItem(item, Ky, standaloneFlag(Ky));
            return true;
        case MenuAction::handleTesselKyMenuItems:
            item.enabled = tKyController_ && tKyController_->validateTesselKyMenuItem(item.tag);
            return true;
        default:
            return false;
    }
}

void TesselController::validateUnitWindowItem(MenuItem& item, Unit unit, bool enabled) const {
    item.enabled = enabled;
    // The check mark shows whether that unit's window is the active one.
    item.checked = isUnitWindowKey(unit);
    item.title = kUnitWindowTitles[unit];
    if (!enabled) {
        // A disabled item gets a dash and its reason from kUnitWindowOffReasons after its title,
        // which tells the user which box turns it on.
        item.title = item.title + " \u2014 " + kUnitWindowOffReasons[unit];
    }
}

bool TesselController::validateMenuItem(MenuItem& item) const {
    // Product items return their own enabled state, and every other item goes to the base.
    if (validateProductItem(item)) {
        return item.enabled;
    }
    return VNLController::validateMenuItem(item);
}

void TesselController::runMenuAction(MenuAction action, std::int64_t tag) {
    switch (action) {
        case MenuAction::reverseRBButtons:
            reverseRBButtons();
            break;
        case MenuAction::showExpander:
            showExpander();
            break;
        case MenuAction::showKDW:
            showKDW();
            break;
        case MenuAction::showKDW2:
            showKDW2();
            break;
        case MenuAction::showKy:
            showKy();
            break;
        case MenuAction::handleAddToGroupMenu:
            handleAddToGroupMenu(tag);
            break;
        case MenuAction::handleDeleteGroupMenu:
            handleDeleteGroupMenu(tag);
            break;
        case MenuAction::handleSelectGroupMenu:
            handleSelectGroupMenu(tag);
            break;
        case MenuAction::handleTesselKyMenuItems:
            handleTesselKyMenuItems(tag);
            break;
        default:
            // Actions that the product does not handle go to the base.
            VNLController::runMenuAction(action, tag);
            break;
    }
}

}  // namespace vnl::shell
