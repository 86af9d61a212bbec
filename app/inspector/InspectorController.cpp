/*
 * Keeps the inspector panel in step with the selected control and turns the panel's edits into
 * notifications. Selection and property notifications arrive through observe and lead to
 * updateForNewControl or updateControlEditor. These record the control and its model address, fill
 * editedAction_, switch the stacked editor to the control type's view and refresh the fields.
 * Every edit is posted through postEdit with the copy-to-all-layers flag rather than changing the
 * model here. theControl checks the remembered control against the model at its address before any
 * field is read from it.
 */
#include "app/inspector/InspectorController.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/inspector/EditorViewFactory.h"
#include "app/inspector/InspectorStyle.h"
#include "app/model/BuiltInCommandList.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"
#include "app/shell/install/InstallLocations.h"
#include "app/surface/kit/QtOwnership.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/x11/WindowUnderPointer.h"

namespace vnl::inspector {

namespace {

namespace notification = shell::notification;

// The title's prefix, the application's text for "VNLInspectorName".
constexpr char kInspectorName[] = "Inspector: ";
// Shown when nothing is assigned. Displays speak of a function, other controls of an action.
constexpr char kNoActionAssigned[] = "No Action Assigned";
constexpr char kNoFunctionAssigned[] = "No Function Assigned";
constexpr char kFrameName[] = "VNLInsPos";
constexpr char kNoEmulationReason[] =
    "This keyset has no emulation mode, so its controls emulate nothing. Choose Emulation Mode "
    "A, B or C in Keyset \u25b8 Emulation to set what this control plays.";
constexpr char kModeCReason[] =
    "Emulation Mode C emulates buttons and jog wheels only. Choose Emulation Mode A or B in "
    "Keyset \u25b8 Emulation to set what this control plays.";
// Both values are compared with the keyset's emulationMode in emulationUnavailableReason.
constexpr std::uint64_t kNoEmulation = 0;
constexpr std::uint64_t kEmulationC = 3;
// Control types 0 to 11 each get their own view. Slot 12 reuses the button's view instead of
// building another.
constexpr std::int64_t kSharedButtonEditor = 12;

bool isDisplayType(std::int64_t type) {
    return type == app::ControlType::LCDDisplay || type == app::ControlType::TesselKyLCDDisplay;
}

}  // namespace

InspectorController::InspectorController(shell::VNLController& controller, InspectorPanel& panel)
    : controller_(controller), panel_(panel) {
    // Order matters: the panel's widgets must exist before observe lets notifications reach
    // handlers that use them.
    buildPanel();
    observe();
    controller_.setEditedActionContainer(&editedAction_);
}

InspectorController::~InspectorController() {
    // Observations are dropped first so no notification reaches this object during teardown. Then
    // the controller stops pointing at editedAction_, which is destroyed with this object.
    observations_.clear();
    controller_.setEditedActionContainer(nullptr);
}

std::unique_ptr<QWidget> InspectorController::makeInspector(shell::VNLController& controller,
                                                            const std::string& nibName) {
    auto panel = std::make_unique<InspectorPanel>(controller.notifications());
    panel->setProperty("frameAutosaveName", kFrameName);
    panel->setProperty("nibName", QString::fromStdString(nibName));
    // The controller becomes a child of the panel and lives as long as the panel. of() finds it
    // again as a direct child.
    surface::adoptChild(panel.get(), std::make_unique<InspectorController>(controller, *panel));
    // The application keeps the style, so it outlives every widget drawn with it.
    surface::adoptChild(QCoreApplication::instance(), std::make_unique<InspectorStyle>())
        ->applyTo(*panel);
    return panel;
}

InspectorController* InspectorController::of(QWidget* panel) {
    return panel ? panel->findChild<InspectorController*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

shell::NotificationCenter& InspectorController::notifications() const {
    return controller_.notifications();
}

x11::WindowUnderPointer& InspectorController::windowLookup() {
    // Built on first use. The desktop entry index is created first because the lookup keeps a
    // reference to it.
    if (!windowLookup_) {
        desktopEntries_ = std::make_unique<workspace::DesktopEntryIndex>();
        windowLookup_ = std::make_unique<x11::WindowUnderPointer>(*desktopEntries_);
    }
    return *windowLookup_;
}

std::filesystem::path InspectorController::builtInCommandFile() {
    return shell::InstallLocations::forUser().supportFolder() / app::BuiltInCommandList::kFileName;
}

void InspectorController::setWindowLookup(std::unique_ptr<x11::WindowUnderPointer> lookup) {
    // A lookup set here is returned by windowLookup without the default one being built.
    windowLookup_ = std::move(lookup);
}

// ---- The panel --------------------------------------------------------------------

void InspectorController::buildPanel() {
    auto* layout = new QVBoxLayout(&panel_);
    // One child of the panel for the fields: the panel disables and enables
    // its children as the keyset locks and unlocks, and a slider greyed
    // inside stays so when the box is enabled again.
    auto* fieldsBox = new QWidget(&panel_);
    auto* fields = new QFormLayout(fieldsBox);
    fields->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fieldsBox);

    userNameField_ = new QLineEdit(fieldsBox);
    userNameField_->setAccessibleName(tr("User name"));
    fields->addRow(tr("Name:"), userNameField_);
    connect(userNameField_, &QLineEdit::editingFinished, this,
            [this] { notifyOfUserNameChange(userNameField_->text().toStdString()); });

    // Each slider reports one value per change. While the thumb is dragged, valueChanged is
    // ignored and the release reports the final value. Keyboard and click changes are reported at
    // once through valueChanged.
    const auto slider = [this, fields, fieldsBox](const QString& label, int low, int high,
                                                  void (InspectorController::*handler)(int)) {
        auto* made = new QSlider(Qt::Horizontal, fieldsBox);
        made->setRange(low, high);
        made->setAccessibleName(label);
        fields->addRow(label, made);
        connect(made, &QSlider::valueChanged, this, [this, made, handler](int value) {
            if (!made->isSliderDown()) {
                (this->*handler)(value);
            }
        });
        connect(made, &QSlider::sliderReleased, this,
                [this, made, handler] { (this->*handler)(made->value()); });
        return made;
    };
    // Brightness can be 0, but both sensitivities start at 1.
    brightnessSlider_ =
        slider(tr("Brightness:"), 0, kMaxBrightness, &InspectorController::handleBrightnessChange);
    sensitivitySlider_ = slider(tr("Jog sensitivity:"), 1, kMaxJogSensitivity,
                                &InspectorController::handleSensitivityChange);
    joystickSensitivitySlider_ = slider(tr("Joystick sensitivity:"), 1, kMaxJoystickSensitivity,
                                        &InspectorController::handleJoystickSensitivityChange);
    // Nothing to set before the first control is taken up.
    enableSlidersFor(nullptr);

    allLayersCopyCheckbox_ = new QCheckBox(tr("Copy to all layers"), &panel_);
    connect(allLayersCopyCheckbox_, &QCheckBox::toggled, this,
            &InspectorController::handleCopyToAllLayersChange);
    layout->addWidget(allLayersCopyCheckbox_);

    editorContainer_ = new QStackedWidget(&panel_);
    layout->addWidget(editorContainer_, 1);
    // editorList_ is indexed by control type, so setEditor can pick a view without searching. The
    // stack holds the views in type order.
    for (std::int64_t type = 0; type < kSharedButtonEditor; ++type) {
        VNLEditorView* view = surface::adoptChild(
            editorContainer_.data(), EditorViewFactory::make(type, *this));
        editorContainer_->addWidget(view);
        editorList_[static_cast<std::size_t>(type)] = view;
    }
    editorList_[kSharedButtonEditor] = editorList_[app::ControlType::Button];
    // Nothing is shown before the first control is taken up.
    auto* empty = new QWidget(editorContainer_);
    editorContainer_->addWidget(empty);
    editorContainer_->setCurrentWidget(empty);

    deleteActionButton_ = new QPushButton(tr("Delete Action"), &panel_);
    // Stays disabled until a control with an action is taken up. updateDeleteActionButton then
    // keeps it in step.
    deleteActionButton_->setEnabled(false);
    connect(deleteActionButton_, &QPushButton::clicked, this,
            &InspectorController::handleDeleteAction);
    layout->addWidget(deleteActionButton_);
}

void InspectorController::observe() {
    shell::NotificationCenter& centre = notifications();
    using namespace notification;
    // Every subscription handle is kept in observations_, and the destructor clears that list to
    // stop deliveries.
    observations_.push_back(
        centre.addObserver<VNLSelectionChange>([this](const VNLSelectionChange& posted) {
            handleControlSelection(posted.controlObject);
        }));
    observations_.push_back(centre.addObserver<VNLControlPropertyChange>(
        [this](const VNLControlPropertyChange& posted) {
            handleControlPropertyChange(posted.controlObject, false);
        }));
    observations_.push_back(centre.addObserver<VNLRemoteSelectionChange>(
        [this](const VNLRemoteSelectionChange& posted) {
            // visibleEditorUpdate forces the editor to be rebuilt even when the remote selection
            // names the control already shown.
            handleControlPropertyChange(posted.controlObject, posted.visibleEditorUpdate);
        }));
    // Display selections from either source take the display path, which marks the control as a
    // display.
    centre.addObservers<VNLDisplaySelectionChange, VNLRemoteDisplaySelectionChange>(
        observations_,
        [this](const auto& posted) { handleDisplaySelectionChange(posted.controlObject); });
    // The description text and the notices both depend on the keyset's emulation mode, so both are
    // redone.
    centre.addObservers<VNLEmulChg>(observations_, [this](const VNLEmulChg&) {
        updateActionDescriptorField();
        updateEmulationNotices();
    });
}

VNLEditorView* InspectorController::editorView(int index) const {
    if (index < 0 || index >= kEditorCount) {
        return nullptr;
    }
    return editorList_[static_cast<std::size_t>(index)];
}

// ---- The inspected control ----------------------------------------------------

// Where the control sits: its keyset's index and its place in the keyset, so
// that theControl() checks one slot instead of searching. The place the
// control knows is taken when the keyset holds it there, else it is searched
// for once here.
void InspectorController::rememberAddress(const app::VNLControl* control) {
    // Cleared first so that an early return leaves no address from the previous control.
    address_ = {};
    const app::VNLModelData* model = controller_.modelData();
    if (!control || !model) {
        return;
    }
    const app::VNLKeyset* keyset = nullptr;
    // Keysets are matched by pointer, and the search stops at the first match.
    for (std::int64_t i = 0; i < model->numberOfKeysets() && !keyset; ++i) {
        if (model->keysetAtIndex(i) == control->keyset()) {
            keyset = model->keysetAtIndex(i);
            address_.keyset = i;
        }
    }
    if (!keyset) {
        return;
    }
    const ControlAddress known{address_.keyset,
                               control->layer() ? control->layer()->index() : 0,
                               control->groupID(), control->controlIndex(), controlIsADisplay_};
    // The control's own layer, group and index are tried in both the display and the control
    // lists. The list matching the flag it was selected with is tried first.
    for (bool display : {known.display, !known.display}) {
        ControlAddress at = known;
        at.display = display;
        if (controlAt(at) == control) {
            address_ = at;
            return;
        }
    }
    // As a fallback, every layer is scanned, ordinary groups before display groups, for the same
    // pointer. The first match wins.
    for (std::int64_t layer = 0; layer < keyset->numberOfLayers(); ++layer) {
        const app::VNLLayer* inLayer = keyset->layerAtIndex(layer);
        for (bool display : {false, true}) {
            const auto& groups = display ? inLayer->displayGroups() : inLayer->groups();
            for (std::size_t group = 0; group < groups.size(); ++group) {
                for (std::size_t index = 0; index < groups[group].size(); ++index) {
                    if (groups[group][index].get() == control) {
                        address_ = {address_.keyset, layer, static_cast<std::int64_t>(group),
                                    static_cast<std::int64_t>(index), display};
                        return;
                    }
                }
            }
        }
    }
    // Not found anywhere. A keyset of -1 makes controlAt return nullptr, so theControl reports no
    // control.
    address_.keyset = -1;
}

// The control the model holds at an address, or nullptr.
app::VNLControl* InspectorController::controlAt(const ControlAddress& address) const {
    const app::VNLModelData* model = controller_.modelData();
    // A negative keyset, as set when the search fails, skips the model.
    const app::VNLKeyset* keyset =
        model && address.keyset >= 0 ? model->keysetAtIndex(address.keyset) : nullptr;
    const app::VNLLayer* layer = keyset ? keyset->layerAtIndex(address.layer) : nullptr;
    if (!layer) {
        return nullptr;
    }
    return address.display ? layer->displayAt(address.group, address.index)
                           : layer->controlAt(address.group, address.index);
}

app::VNLControl* InspectorController::theControl() const {
    // The address is read back from the model, never from the remembered
    // object, which may be gone.
    if (!theControl_) {
        return nullptr;
    }
    // If the control was removed and another object now fills its slot, controlAt returns that
    // other object. The comparison then fails and the result is nullptr.
    return controlAt(address_) == theControl_ ? theControl_ : nullptr;
}

void InspectorController::handleControlSelection(app::VNLControl* control) {
    // The display flag is recomputed from the type on each ordinary selection. It must be set
    // before updateForNewControl, which uses it for the address and the description.
    controlIsADisplay_ = control && isDisplayType(control->vnlControlType());
    updateForNewControl(control);
}

void InspectorController::handleControlPropertyChange(app::VNLControl* control, bool reshow) {
    // The whole editor is redone when asked to, or when the change concerns a control other than
    // the one shown. Otherwise only the control's fields are refreshed.
    if (reshow || control != theControl()) {
        updateForNewControl(control);
    } else {
        updateControlEditor();
    }
}

void InspectorController::handleDisplaySelectionChange(app::VNLControl* display) {
    controlIsADisplay_ = true;
    updateForNewControl(display);
}

void InspectorController::updateForNewControl(app::VNLControl* control) {
    // Set before rememberAddress so the updates below, which all go through theControl(), see the
    // new control.
    theControl_ = control;
    rememberAddress(control);
    // editedAction_ takes the action's clone() rather than the control's own action. A missing
    // control or action leaves it empty.
    editedAction_.setAction(control && control->action() ? control->action()->clone() : nullptr);
    if (control) {
        const std::string keysetName =
            control->keyset() ? control->keyset()->name().value_or("") : std::string();
        // Layers are shown counted from 1: index 0 gives Layer 1, and a control without a layer
        // also shows Layer 1.
        const long long layer = control->layer() ? control->layer()->index() + 1 : 1;
        // For example: Inspector: Play (Main Layer 2).
        panel_.setWindowTitle(QString("%1%2 (%3 Layer %4)")
                                  .arg(kInspectorName, QString::fromStdString(control->name()),
                                       QString::fromStdString(keysetName))
                                  .arg(layer));
        // Types outside the editor list, and the type already shown, leave the current view in
        // place.
        setEditor(control->vnlControlType());
    }
    updateControlEditor();
    updateActionEditor();
    updateDeleteActionButton();
}

void InspectorController::setEditor(std::int64_t index) {
    if (index < 0 || index >= kEditorCount || index == selectedEditor_) {
        return;
    }
    selectedEditor_ = static_cast<int>(index);
    editorContainer_->setCurrentWidget(editorView(selectedEditor_));
}

// A slider sets what only some kinds of control have: for any other it
// would move and set nothing, so it is greyed.
void InspectorController::enableSlidersFor(const app::VNLControl* control) {
    const auto enable = [](QSlider* slider, bool applies) {
        if (slider) {
            slider->setEnabled(applies);
        }
    };
    // A nullptr control, as at startup, makes every dynamic_cast fail and greys all three sliders.
    enable(brightnessSlider_, dynamic_cast<const app::VNL4WayControl*>(control) != nullptr);
    enable(sensitivitySlider_, dynamic_cast<const app::VNLJogControl*>(control) != nullptr);
    enable(joystickSensitivitySlider_,
           dynamic_cast<const app::VNLJoystickControl*>(control) != nullptr);
}

void InspectorController::setSliderQuietly(QSlider* slider, std::int64_t value) {
    if (slider) {
        // Signals are blocked so that showing the model's value is not posted back as an edit.
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(value));
    }
}

void InspectorController::updateControlEditor() {
    const app::VNLControl* control = theControl();
    enableSlidersFor(control);
    // With no current control, the sliders are greyed and every other field keeps what it last
    // showed.
    if (!control) {
        return;
    }
    if (userNameField_) {
        userNameField_->setText(QString::fromStdString(control->userName().value_or("")));
    }
    VNLEditorView* view = shownEditorView();
    if (view) {
        view->setLatched(control->latched());
    }
    if (const auto* trackball = dynamic_cast<const app::VNL4WayControl*>(control)) {
        // The colours are remembered so that handleOnOffColorMatrix can show the right one when
        // the on/off choice flips.
        currentOnColor_ = static_cast<std::uint64_t>(trackball->onColor());
        if (view) {
            view->setOnColor(trackball->onColor());
        }
        setSliderQuietly(brightnessSlider_, trackball->brightness());
    }
    if (const auto* button = dynamic_cast<const app::VNLMultiColorButtonControl*>(control)) {
        currentOnColor_ = static_cast<std::uint64_t>(button->onColor());
        currentOffColor_ = static_cast<std::uint64_t>(button->offColor());
        if (view) {
            view->setOnColor(button->onColor());
            view->setOffColor(button->offColor());
        }
    }
    if (const auto* jog = dynamic_cast<const app::VNLJogControl*>(control)) {
        setSliderQuietly(sensitivitySlider_, jog->sensitivity());
    }
    if (const auto* joystick = dynamic_cast<const app::VNLJoystickControl*>(control)) {
        setSliderQuietly(joystickSensitivitySlider_,
                         static_cast<std::int64_t>(joystick->joystickSensitivity()));
    }
}

void InspectorController::updateActionEditor() {
    VNLEditorView* view = shownEditorView();
    if (view && editedAction_.action()) {
        // A tab is selected only for an action that names one. Otherwise the shown tab stays as it
        // was.
        if (const auto tab = editedAction_.editorTabID()) {
            view->selectActionEditorWithIdentifier(QString::fromUtf8(tab->data(),
                                                                     static_cast<int>(tab->size())));
        }
    }
    updateActionDescriptorField();
    updateEmulationNotices();
    // Posted last, after the description and notices have been refreshed.
    notifications().post(notification::VNLNewActionSelected{}, this);
}

void InspectorController::updateActionDescriptorField() {
    VNLEditorView* view = shownEditorView();
    if (!view) {
        return;
    }
    if (editedAction_.action()) {
        view->setActionDescriptor(editedAction_.actionDescriptor().value_or(""));
    } else {
        view->setActionDescriptor(controlIsADisplay_ ? kNoFunctionAssigned : kNoActionAssigned);
    }
}

void InspectorController::updateDeleteActionButton() {
    if (deleteActionButton_) {
        deleteActionButton_->setEnabled(editedAction_.action() != nullptr);
    }
}

// ---- Edits ---------------------------------------------------------------------

template <typename Edit>
void InspectorController::postEdit(Edit edit) {
    // Each edit carries the copy-to-all-layers choice at the moment it is posted.
    edit.copyToLayers = copyToAllLayers_;
    notifications().post(edit, this);
}

void InspectorController::actionParameterChanged() {
    if (app::VNLAction* action = editedAction_.action()) {
        // theControl() gives nullptr if the control has left its address.
        action->setOwningControl(theControl());
        // An action that is present is inserted, and an absent one is deleted. Each uses the
        // display or control variant of the notification.
        if (controlIsADisplay_) {
            postEdit(notification::VNLInsertEditedDisplayAction{});
        } else {
            postEdit(notification::VNLInsertEditedAction{});
        }
    } else if (controlIsADisplay_) {
        postEdit(notification::VNLDeleteDisplayAction{});
    } else {
        postEdit(notification::VNLDeleteAction{});
    }
    updateActionDescriptorField();
    updateDeleteActionButton();
}

void InspectorController::handleDeleteAction() {
    // Clearing the action makes actionParameterChanged post the delete notification.
    editedAction_.setAction(nullptr);
    actionParameterChanged();
}

void InspectorController::notifyOfUserNameChange(const std::string& name) {
    if (controlIsADisplay_) {
        postEdit(notification::VNLDisplayUserNameChange{.userName = name});
    } else {
        postEdit(notification::VNLUserNameChange{.userName = name});
    }
}

void InspectorController::changeUserName(const std::string& name) {
    notifyOfUserNameChange(name);
    // After posting, the field is reloaded from the control's userName.
    if (const app::VNLControl* control = theControl(); control && userNameField_) {
        userNameField_->setText(QString::fromStdString(control->userName().value_or("")));
    }
}

void InspectorController::handleLatchStateChange(bool latched) {
    postEdit(notification::VNLLatchChange{.latched = latched});
}

void InspectorController::handleOnColorChange(std::int64_t code) {
    postEdit(notification::VNLColorChange{.color = code});
}

void InspectorController::handleOffColorChange(std::int64_t code) {
    postEdit(notification::VNLOffColorChange{.color = code});
}

void InspectorController::handleOnOffColorMatrix(int tag) {
    // Any tag other than the on tag counts as off.
    currentStateColor_ = tag != VNLEditorView::kOnColorTag ? VNLEditorView::kOffColorTag
                                                           : VNLEditorView::kOnColorTag;
    VNLEditorView* view = shownEditorView();
    if (!view) {
        return;
    }
    // Shows the remembered colour of the newly chosen state on the view.
    if (currentStateColor_ == VNLEditorView::kOffColorTag) {
        view->setOffColor(static_cast<std::int64_t>(currentOffColor_));
    } else {
        view->setOnColor(static_cast<std::int64_t>(currentOnColor_));
    }
}

void InspectorController::colorPickerChangedColor(surface::cpkr_ColorPickerController&,
                                                  std::uint8_t sixBitColor) {
    // The picked colour goes to whichever state the on/off radio buttons last chose.
    if (currentStateColor_ == VNLEditorView::kOffColorTag) {
        // Remembered before posting, so flipping the choice back shows this colour.
        currentOffColor_ = sixBitColor;
        handleOffColorChange(sixBitColor);
    } else {
        currentOnColor_ = sixBitColor;
        handleOnColorChange(sixBitColor);
    }
}

void InspectorController::handleBrightnessChange(int value) {
    postEdit(notification::VNLBrightnessChange{.brightness = value});
}

void InspectorController::handleSensitivityChange(int value) {
    postEdit(notification::VNLJogSensChange{.sensitivity = value});
}

void InspectorController::handleJoystickSensitivityChange(int value) {
    postEdit(notification::VNLJoySensChange{.sensitivity = value});
}

void InspectorController::handleCopyToAllLayersChange(bool on) {
    // Only stored here. It takes effect on the next edit postEdit sends.
    copyToAllLayers_ = on;
}

QString InspectorController::emulationUnavailableReason() const {
    const app::VNLControl* control = theControl();
    const app::VNLKeyset* keyset = control ? control->keyset() : nullptr;
    if (!keyset) {
        // An empty reason means the emulation pane has something to do.
        return {};
    }
    // Mode 0 gives the no-emulation reason. Mode 3 gives the mode C reason unless the selected
    // control is a button or jog. Any other mode gives none.
    if (keyset->emulationMode() == kNoEmulation) {
        return tr(kNoEmulationReason);
    }
    if (keyset->emulationMode() != kEmulationC) {
        return {};
    }
    const app::VNLModelData* model = controller_.modelData();
    // Mode C is judged by the model's selected control, not by the inspected one.
    const app::VNLControl* selected = model ? model->selectedControl() : nullptr;
    const bool emulatedInC = selected && (selected->vnlControlType() == app::ControlType::Button ||
                                          selected->vnlControlType() == app::ControlType::Jog);
    return emulatedInC ? QString() : tr(kModeCReason);
}

void InspectorController::updateEmulationNotices() {
    const QString reason = emulationUnavailableReason();
    // Every editor view, the shared slot included, gets the same reason, so switching views needs
    // no further update.
    for (VNLEditorView* view : editorList_) {
        if (view) {
            view->setEmulationUnavailable(reason);
        }
    }
}

}  // namespace vnl::inspector
