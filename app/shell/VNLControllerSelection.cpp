// VNLController: the selection, the notifications that tell everybody about
// it, the windows, and capture.

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "app/model/VNLControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::shell {

// ---- Picking on screen -------------------------------------------------------

void VNLController::handleVNLControl(std::int64_t control, std::int64_t group) {
    displaySelected_ = false;
    // Read before the setters run, because setSelectedControl writes the new indices into the
    // model and updateHardwareControls still needs the old position; with no model both are 0.
    const std::int64_t oldGroup = modelData_ ? modelData_->selectedGroupIndex() : 0;
    const std::int64_t oldControl = modelData_ ? modelData_->selectedControlIndex() : 0;
    const std::int64_t previousGroup = selectedGroup_;
    const std::int64_t previousControl = selectedControl_;
    setSelectedGroup(group);
    setSelectedControl(control);
    // The comparison uses the onscreen pair from before the setters. Clicking the same control
    // again ends here after the setters have rewritten the same values, so no notification and no
    // hardware message is sent.
    if (selectedGroup_ == previousGroup && selectedControl_ == previousControl) {
        return;
    }
    // This is the same lookup setSelectedControl made, because selectedGroup_ now equals group. An
    // onscreen pair with no data address leaves the new selection in place but sends neither the
    // notification nor the hardware messages.
    const auto data = constantServer().onscreenGroupToDataGroup(group, control);
    if (!data) {
        return;
    }
    modelDataGroupIndex_ = data->group;
    modelDataControlIndex_ = data->index;
    notifyOfControlChange(selectedControl_, selectedGroup_);
    // The old model position comes from the model before the change, and the new one comes from
    // the lookup just made.
    updateHardwareControls(oldGroup, oldControl, modelDataGroupIndex_, modelDataControlIndex_);
}

void VNLController::handleMultiStateVNLButton(std::int64_t group, std::int64_t value) {
    // A nonzero value is used directly as the control index in the group. Zero selects only the
    // group, and the control stays as it was.
    if (value != 0) {
        handleVNLControl(value, group);
        return;
    }
    displaySelected_ = false;
    setSelectedGroup(group);
}

void VNLController::handleVNLLayerSelector(std::int64_t layer) {
    // Order matters here: setSelectedLayer updates selectedLayer_ first, so the selection notice
    // that follows carries the new layer.
    if (layer == selectedLayer_) {
        return;
    }
    setSelectedLayer(layer);
    notifyOfControlChange(selectedControl_, selectedGroup_);
    notifyWithMessage(notification::VNLSelectedLayerChange{});
}

void VNLController::layerChangedInSummaryWindow(std::int64_t layer) {
    // Checked here as well as in handleVNLLayerSelector, so that an unchanged layer also sends no
    // remote notice. The remote notice follows the local handling.
    if (layer == selectedLayer_) {
        return;
    }
    handleVNLLayerSelector(layer);
    notifyWithMessage(notification::VNLRemoteLayerChange{layer});
}

void VNLController::keysetChangedInSummaryWindow(std::int64_t keyset) {
    // Only on a real change, because setSelectedKeyset posts notices, messages the hardware and
    // rewrites the lock state on every call.
    if (keyset != selectedKeyset_) {
        setSelectedKeyset(keyset);
    }
}

void VNLController::handleDisplay(std::int64_t display, std::int64_t group) {
    // Unlike handleVNLControl there is no check for sameness, so every call stores the display and
    // posts a notice.
    displaySelected_ = true;
    setSelectedDisplay(display, group);
    notifyOfDisplaySelection(display, group);
}

void VNLController::selectedDisplay(std::int64_t& display, std::int64_t& group) const {
    // Returns the pair through its reference arguments; these were last set by setSelectedDisplay.
    display = selectedDisplay_;
    group = selectedDisplayGroup_;
}

// ---- Setters with side effects ----------------------------------------------

void VNLController::setSelectedKeyset(std::int64_t keyset) {
    // The model index is set first, so listeners to the keyset notice, and notifyOfControlChange
    // (which reads the model's selected control), see the new keyset. The name field, the icon and
    // the hardware follow.
    selectedKeyset_ = keyset;
    if (modelData_) {
        modelData_->setSelectedKeysetIndex(keyset);
    }
    notifyWithMessage(notification::VNLSelectedKeysetChange{});
    notifyOfControlChange(selectedControl_, selectedGroup_);
    showSelectedKeyset();
    if (messenger_) {
        messenger_->sendChangeEditKeysetMessage(keyset);
    }
    const app::VNLKeyset* current = modelData_ ? modelData_->selectedKeyset() : nullptr;
    // The lock state is read from the model's keyset and pushed back through setKeysetLockState,
    // which writes it to the keyset, sets the button and posts VNLLockStateChange. With no model
    // or no keyset this counts as unlocked.
    setKeysetLockState(current && current->locked());
}

void VNLController::setSelectedLayer(std::int64_t layer) {
    // No notice is posted here; handleVNLLayerSelector posts the notices after calling this.
    selectedLayer_ = layer;
    if (modelData_) {
        modelData_->setSelectedLayerIndex(layer);
    }
    if (messenger_) {
        messenger_->sendChangeEditLayerMessage(layer);
    }
}

void VNLController::setSelectedGroup(std::int64_t group) {
    // VNLSelectedGroupChange is posted only on a real change, so repeated picks in one group post
    // it once.
    if (group == selectedGroup_) {
        return;
    }
    selectedGroup_ = group;
    notifyWithMessage(notification::VNLSelectedGroupChange{});
}

void VNLController::setSelectedControl(std::int64_t control) {
    // selectedControl_ is stored even when the lookup fails, and in that case the model indices
    // keep their old values. The lookup reads selectedGroup_, so setSelectedGroup must be called
    // first.
    selectedControl_ = control;
    const auto data = constantServer().onscreenGroupToDataGroup(selectedGroup_, control);
    if (!data) {
        return;
    }
    modelDataGroupIndex_ = data->group;
    modelDataControlIndex_ = data->index;
    if (modelData_) {
        modelData_->setSelectedGroupIndex(data->group);
        modelData_->setSelectedControlIndex(data->index);
    }
}

void VNLController::setSelectedDisplay(std::int64_t display, std::int64_t group) {
    // No notice is posted here; handleDisplay posts the selection notice.
    selectedDisplay_ = display;
    selectedDisplayGroup_ = group;
    if (modelData_) {
        modelData_->setSelectedDisplay(display, group);
    }
}

void VNLController::setKeysetLockState(bool locked) {
    // The lock belongs to the model's selected keyset. The button and the notice are updated even
    // when there is no keyset to hold it.
    if (app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr) {
        keyset->setLocked(locked);
    }
    if (lockButton_) {
        lockButton_->setChecked(locked);
    }
    notifyWithMessage(notification::VNLLockStateChange{locked});
}

void VNLController::updateHardwareControls(std::int64_t previousGroup, std::int64_t previousControl,
                                           std::int64_t newGroup, std::int64_t newControl) {
    // Two messages are sent in order: the previous position with first argument 0, then the new
    // one with 1. Each int64 index is narrowed to uint32 for the messenger.
    if (!messenger_) {
        return;
    }
    messenger_->sendControlStateMessage(0, static_cast<std::uint32_t>(previousGroup),
                                        static_cast<std::uint32_t>(previousControl), 0);
    messenger_->sendControlStateMessage(1, static_cast<std::uint32_t>(newGroup),
                                        static_cast<std::uint32_t>(newControl), 0);
}

// ---- Posting ----------------------------------------------------------------------

void VNLController::notifyOfControlChange(std::int64_t control, std::int64_t group) {
    // Fills in the current layer, so callers name only the control and the group.
    notifyOfControlChange(control, group, selectedLayer_);
}

void VNLController::notifyOfControlChange(std::int64_t control, std::int64_t group,
                                          std::int64_t layer) {
    // The pointer is the model's currently selected control and is not looked up from the
    // arguments. It is null when there is no model.
    notifyWithMessage(notification::VNLSelectionChange{
        group, control, layer, modelData_ ? modelData_->selectedControl() : nullptr});
}

void VNLController::notifyOfDisplaySelection(std::int64_t display, std::int64_t group) {
    notifyOfDisplaySelection(display, group, selectedLayer_);
}

void VNLController::notifyOfDisplaySelection(std::int64_t display, std::int64_t group,
                                             std::int64_t layer) {
    // The control shown is looked up in the selected keyset at the given layer, group and display,
    // not at the selected layer.
    app::VNLControl* shown =
        modelData_
            ? modelData_->displayForKeyset(modelData_->selectedKeysetIndex(), layer, group, display)
            : nullptr;
    notifyWithMessage(notification::VNLDisplaySelectionChange{group, display, layer, shown});
}

void VNLController::notifyOfRemoteControlChange(std::int64_t control, std::int64_t group,
                                                bool visibleEditorUpdate) {
    app::VNLControl* chosen = nullptr;
    if (modelData_) {
        // An onscreen pair with no data address is not skipped. It is looked up with a
        // default-constructed DataAddress instead.
        const app::DataAddress address =
            constantServer().onscreenGroupToDataGroup(group, control).value_or(app::DataAddress{});
        chosen = modelData_->controlForKeyset(modelData_->selectedKeysetIndex(),
                                              modelData_->selectedLayerIndex(), address.group,
                                              address.index);
    }
    notifyWithMessage(
        notification::VNLRemoteSelectionChange{group, control, visibleEditorUpdate, chosen});
}

void VNLController::notifyOfRemoteDisplayChange(std::int64_t display, std::int64_t group,
                                                bool visibleEditorUpdate) {
    // The pointer is the model's selected display, whatever display and group are passed.
    notifyWithMessage(notification::VNLRemoteDisplaySelectionChange{
        group, display, visibleEditorUpdate, modelData_ ? modelData_->selectedDisplay() : nullptr});
}

void VNLController::notifyKeysetSummaryNeedsUpdate() {
    notifyWithMessage(notification::VNLUpdateKSum{});
}

void VNLController::notifyOfControlPropertyChange(app::VNLControl* control) {
    // A null control posts nothing.
    if (control) {
        notifyWithMessage(notification::VNLControlPropertyChange{control});
    }
}

void VNLController::notifyOfControlUserNameChange(app::VNLControl* control) {
    // A null control posts nothing.
    if (control) {
        notifyWithMessage(notification::VNLShowUserNameChange{control});
    }
}

void VNLController::notifyOfControlOnColorChange(std::int64_t color, std::int64_t group,
                                                 std::int64_t control) {
    notifyWithMessage(notification::VNLDispColorChange{color, group, control});
}

void VNLController::notifyOfControlOffColorChange(std::int64_t color, std::int64_t group,
                                                  std::int64_t control) {
    notifyWithMessage(notification::VNLDispOffColorChange{color, group, control});
}

// ---- Windows ------------------------------------------------------------------

void VNLController::showInspector() {
    // The inspector is created once and attached to the window menus once. Both notices below are
    // posted on every call, so a new inspector and an old one alike receive the current keyset and
    // selection.
    if (!inspector_) {
        inspector_ = makeInspector(inspectorNibName());
        if (inspector_) {
            windowMenus_.attach(*inspector_);
        }
    }
    notifyWithMessage(notification::VNLSelectedKeysetChange{});
    notifyOfControlChange(selectedControl_, selectedGroup_);
    // Before the main window is made, the inspector waits for it: it belongs
    // to that window and opens beside it, shown once, at its place.
    if (inspector_ && mainWindow_) {
        placeInspector();
        WindowMenus::bringToFront(*inspector_);
    }
}

void VNLController::setMainWindow(QWidget* window) {
    // The window before writes its place while it stands.
    mainWindowPlace_.reset();
    mainWindow_ = window;
    if (!window) {
        return;
    }
    // The frame place is kept for the top-level window, even when a child widget is passed.
    QWidget& main = *window->window();
    mainWindowPlace_ =
        std::make_unique<WindowFramePlace>(main, context_.defaults, kMainWindowFrameName);
    // The result is ignored: when nothing is stored, the main window keeps the place it was given.
    mainWindowPlace_->restore();
    if (inspector_) {
        // Asked for while the main window was being made.
        placeInspector();
        // The main window first: a window manager stacks a window above the
        // one it belongs to when it maps it after that one.
        WindowMenus::bringToFront(main);
        WindowMenus::bringToFront(*inspector_);
    }
    // A notice may have come before the main window was made.
    showUnreadableSettingsNotice();
}

void VNLController::placeInspector() {
    // Once inspectorPlaced_ is set, later calls return at once, so placing and making the window
    // transient happen a single time.
    if (!inspector_ || !mainWindow_ || inspectorPlaced_) {
        return;
    }
    inspectorPlaced_ = true;
    QWidget& inspector = *inspector_;
    QWidget& main = *mainWindow_->window();
    // Transient for the main window, the window manager keeps it above the
    // picture and below every dialog; it never floats over them all.
    inspector.winId();
    main.winId();
    inspector.windowHandle()->setTransientParent(main.windowHandle());
    // The saved place is keyed by the inspector's frameAutosaveName property. An empty name means
    // there is no saved place, and the side-by-side layout is used.
    const QString name = inspector.property("frameAutosaveName").toString();
    if (!name.isEmpty()) {
        inspectorPlace_ =
            std::make_unique<WindowFramePlace>(inspector, context_.defaults, name.toStdString());
    }
    // The layout runs when nothing was restored, but only if the main window has a screen whose
    // available area can bound it.
    if (!(inspectorPlace_ && inspectorPlace_->restore()) && main.screen()) {
        // The first time: both windows placed by us, so that the window
        // manager keeps them side by side rather than placing either.
        inspector.adjustSize();
        // The decoration is added so that the inspector's client size is measured as a frame, like
        // main.frameGeometry(). adjustSize above sizes it before it is shown.
        const WindowFramePlace::Arrangement places = WindowFramePlace::beside(
            main.frameGeometry(), inspector.size() + WindowFramePlace::kDecoration,
            main.screen()->availableGeometry());
        WindowFramePlace::putAt(main, places.picture);
        WindowFramePlace::putAt(inspector, places.window);
    }
}

void VNLController::showMainWindow() {
    if (mainWindow_) {
        WindowMenus::bringToFront(*mainWindow_);
        mainWindow_->activateWindow();
    }
}

void VNLController::showApplication() {
    if (!mainWindow_) {
        return;
    }
    // The main window is raised first and the inspector after it, but only if the inspector is
    // visible. The main window is activated last, so it gets keyboard focus.
    QWidget& main = *mainWindow_->window();
    WindowMenus::bringToFront(main);
    if (inspector_ && inspector_->isVisible()) {
        WindowMenus::bringToFront(*inspector_);
    }
    main.activateWindow();
}

void VNLController::showSummary() {
    // The window is created, attached and given a place store once. A stored place wins; otherwise
    // it is put beside the main window, clear of the windows listed by windowsBesideThePicture.
    if (!summaryController_) {
        summaryController_ = makeKeysetSummaryController();
        if (summaryController_) {
            windowMenus_.attach(*summaryController_);
            summaryPlace_ = std::make_unique<WindowFramePlace>(
                *summaryController_, context_.defaults, kSummaryFrameName);
            // The first time: clear of the picture and the inspector where
            // the screen has room, not where the window manager puts it.
            if (!summaryPlace_->restore() && mainWindow_) {
                WindowFramePlace::putBeside(*summaryController_, *mainWindow_->window(),
                                            windowsBesideThePicture());
            }
        }
    }
    if (summaryController_) {
        WindowMenus::bringToFront(*summaryController_);
        summaryController_->activateWindow();
    }
}

QList<const QWidget*> VNLController::windowsBesideThePicture() const {
    // An entry is null until that window is made. The list also holds the summary window itself.
    return {inspector_.get(), summaryController_.get()};
}

bool VNLController::keysetSummaryIsVisible() const {
    return summaryController_ && summaryController_->isVisible();
}

void VNLController::showAboutBox() {
    // The about box is made lazily and attached to the window menus once. Every call raises and
    // activates it.
    if (!aboutBoxController_) {
        aboutBoxController_ = makeAboutBoxController();
        if (aboutBoxController_) {
            windowMenus_.attach(*aboutBoxController_);
        }
    }
    if (aboutBoxController_) {
        WindowMenus::bringToFront(*aboutBoxController_);
        aboutBoxController_->activateWindow();
    }
}

void VNLController::showSelectedKeyset() {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    if (keysetNameField_) {
        // The field is cleared when there is no keyset or the keyset has no name.
        keysetNameField_->setText(keyset && keyset->name() ? QString::fromStdString(*keyset->name())
                                                           : QString());
    }
    setIconForKeyset(keyset);
}

void VNLController::setIconForKeyset(const app::VNLKeyset* keyset) {
    if (!keysetIcon_) {
        return;
    }
    QPixmap icon;
    // The icon bytes are decoded by QPixmap::loadFromData. If there is no keyset, no bytes, or
    // data that fails to decode, the pixmap stays null and the generic icon is shown.
    if (keyset && !keyset->icon().empty()) {
        icon.loadFromData(keyset->icon().data(), static_cast<uint>(keyset->icon().size()));
    }
    keysetIcon_->setPixmap(icon.isNull() ? genericAppIcon : icon);
}

void VNLController::handlePeripheralsMenus(std::int64_t tag) {
    // The index is stored before the window opens.
    peripheralIndex_ = tag;
    openPeripheralWindow(tag);
}

// ---- Capture and inspector requests -------------------------------------------

void VNLController::handleStartCapture() {
    // Starting capture only sets the flag. Ending it also posts VNLEndCapture.
    capturing_ = true;
}

void VNLController::handleEndCapture() {
    capturing_ = false;
    notifyWithMessage(notification::VNLEndCapture{});
}

void VNLController::handleInspectorNeedsUpdate(const notification::VNLInspUpdate& update) {
    // The request is posted again as a selection change with the request's indices and the current
    // layer.
    notifyOfControlChange(update.control, update.group);
}

}  // namespace vnl::shell
