// VNLController: the inspector's edits applied to the model. Each undoable
// operation registers itself, with the values it replaced, as its own
// inverse; every one tells the driver what changed and moves the selection
// to the control it changed, so that undo and redo are seen where they land.
// Every one, done, undone or redone, schedules the write of the model to the
// preferences as keyset changes do: what the driver uses is what is stored,
// even when the application dies before it quits.

#include <algorithm>

#include "app/model/VNL4WayControl.h"
#include "app/model/VNLActionContainer.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLNULLAction.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::shell {

namespace {

using app::ControlProperty;

// Each of these names is handed to setActionName when an undo step is registered. Every inverse
// closure passes the same name back, so redoing a step keeps the name it had when first done.
constexpr char kChangeName[] = "Change Name";
constexpr char kChangeLatchStyle[] = "Change Latch Style";
constexpr char kChangeColor[] = "Change Color";
// Editing and deleting a control action both go through undoableInsertAction. Only the undo name
// passed in tells the two apart.
constexpr char kEditControlAction[] = "Edit Control Action";
constexpr char kDeleteControlAction[] = "Delete Control Action";
constexpr char kEditDisplayFunction[] = "Edit Display Function";
constexpr char kDeleteDisplayFunction[] = "Delete Display Function";

// Colours live on trackballs (on colour only) and multi-colour buttons.
std::optional<std::int64_t> onColorOf(const app::VNLControl& control) {
    // The trackball is tried first. A control of neither kind yields nullopt, and setColor then
    // skips that layer without using up a value.
    if (const auto* trackball = dynamic_cast<const app::VNL4WayControl*>(&control)) {
        return trackball->onColor();
    }
    if (const auto* button = dynamic_cast<const app::VNLMultiColorButtonControl*>(&control)) {
        return button->onColor();
    }
    return std::nullopt;
}

// Does nothing for a control with no on colour. setColor calls it only after onColorOf has
// returned a value, so no write there is dropped unnoticed.
void setOnColor(app::VNLControl& control, std::int64_t color) {
    if (auto* trackball = dynamic_cast<app::VNL4WayControl*>(&control)) {
        trackball->setOnColor(color);
    } else if (auto* button = dynamic_cast<app::VNLMultiColorButtonControl*>(&control)) {
        button->setOnColor(color);
    }
}

// Only multi-colour buttons have an off colour. An off-colour edit on a trackball therefore finds
// no old value and writes nothing.
std::optional<std::int64_t> offColorOf(const app::VNLControl& control) {
    if (const auto* button = dynamic_cast<const app::VNLMultiColorButtonControl*>(&control)) {
        return button->offColor();
    }
    return std::nullopt;
}

// The write side of offColorOf, with the same single type test.
void setOffColor(app::VNLControl& control, std::int64_t color) {
    if (auto* button = dynamic_cast<app::VNLMultiColorButtonControl*>(&control)) {
        button->setOffColor(color);
    }
}

// Sets an integer property where the control has it; false when it has not.
bool setIntegerOf(app::VNLControl& control, ControlProperty property, std::int64_t value) {
    // Brightness needs both the cast to VNL4WayControl and the reported type FourWay. A control
    // derived from VNL4WayControl that reports another type has no brightness here, and integerOf
    // applies the same test so reads and writes agree.
    switch (property) {
        case ControlProperty::Brightness:
            if (auto* trackball = dynamic_cast<app::VNL4WayControl*>(&control);
                trackball && control.vnlControlType() == app::ControlType::FourWay) {
                trackball->setBrightness(value);
                return true;
            }
            return false;
        case ControlProperty::JogSensitivity:
            if (auto* jog = dynamic_cast<app::VNLJogControl*>(&control)) {
                jog->setSensitivity(value);
                return true;
            }
            return false;
        case ControlProperty::JoystickSensitivity:
            if (auto* joystick = dynamic_cast<app::VNLJoystickControl*>(&control)) {
                // Negative values are clamped to zero before the unsigned cast. Take a joystick
                // already at 0 and a request of -3: it reads back 0, so setIntegerPropertyInLayers
                // records no change for it.
                joystick->setJoystickSensitivity(static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)));
                return true;
            }
            return false;
        // Names, latch, colours and actions are not integer properties, so they fall through to
        // false.
        default:
            return false;
    }
}

// The value of an integer property where the control has it.
std::optional<std::int64_t> integerOf(const app::VNLControl& control, ControlProperty property) {
    // Mirrors setIntegerOf case by case. setIntegerPropertyInLayers reads through it before and
    // after each write to decide whether a layer really changed.
    switch (property) {
        case ControlProperty::Brightness:
            if (const auto* trackball = dynamic_cast<const app::VNL4WayControl*>(&control);
                trackball && control.vnlControlType() == app::ControlType::FourWay) {
                return trackball->brightness();
            }
            return std::nullopt;
        case ControlProperty::JogSensitivity:
            if (const auto* jog = dynamic_cast<const app::VNLJogControl*>(&control)) {
                return jog->sensitivity();
            }
            return std::nullopt;
        case ControlProperty::JoystickSensitivity:
            if (const auto* joystick = dynamic_cast<const app::VNLJoystickControl*>(&control)) {
                // The unsigned sensitivity is cast back to signed so all three properties share
                // one value type.
                return static_cast<std::int64_t>(joystick->joystickSensitivity());
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// The default case answers for JoystickSensitivity. In this file only the three integer properties
// reach this function.
const char* undoNameOf(ControlProperty property) {
    switch (property) {
        case ControlProperty::Brightness:
            return "Change Brightness";
        case ControlProperty::JogSensitivity:
            return "Change Jog Sensitivity";
        default:
            return "Change Joystick Sensitivity";
    }
}

// A null pointer and both null action types all count as no action. Inserting such an action
// therefore leads to the same model state as a deletion: the action is cleared.
bool isNoAction(const std::shared_ptr<const app::VNLAction>& action) {
    return !action || action->actionType() == app::ActionType::NullAction ||
           action->actionType() == app::ActionType::NullDisplayAction;
}

// The value of layer L in a list of one entry (one layer) or one per layer.
template <typename List>
std::optional<typename List::value_type> valueFor(const List& values, std::size_t position) {
    // A position past the end yields nullopt, and every caller skips that layer. For example, the
    // list {7} copied over layers {0,1,2,3} writes only layer 0.
    if (position < values.size()) {
        return values[position];
    }
    return std::nullopt;
}

}  // namespace

// ---- Addressing ----------------------------------------------------------------

VNLController::EditAddress VNLController::modelSelection() const {
    // The address comes from the model's own selection indices. The action handlers use the
    // controller's selectedKeyset_ and selectedLayer_ fields instead.
    return {modelData_->selectedKeysetIndex(), modelData_->selectedLayerIndex(),
            modelData_->selectedGroupIndex(), modelData_->selectedControlIndex()};
}

std::vector<std::int64_t> VNLController::layersWritten(const EditAddress& at,
                                                       bool copyToAllLayers) const {
    // Without copying, only the edited layer is written. With copying, every layer from 0 to
    // numLayers-1 is written in order, and value lists are indexed in that order. With 3 layers
    // the result is {0,1,2}, so names[1] lands on layer 1.
    if (!copyToAllLayers) {
        return {at.layer};
    }
    std::vector<std::int64_t> layers;
    for (std::int64_t layer = 0; layer < constantServer().numLayers(); ++layer) {
        layers.push_back(layer);
    }
    return layers;
}

// The layer the edit was made in: a copy to all layers keeps the user on the
// layer they were editing.
app::VNLControl* VNLController::editedControl(const EditAddress& at, bool) const {
    // A null result makes isModelSelection false, and callers then reselect the address.
    return modelData_->controlForKeyset(at.keyset, at.layer, at.group, at.index);
}

bool VNLController::isModelSelection(const app::VNLControl* control) const {
    // Compares identity, not contents. The same control address in another layer is a different
    // object and does not count as the selection.
    return control && control == modelData_->selectedControl();
}

template <typename Value>
std::vector<Value> VNLController::valuesForLayers(Value value, bool copyToAllLayers) const {
    // The count is one when not copying. It is clamped to at least one, so the value is never
    // lost. With 4 layers, copying yields four equal entries, one for each layer in the order
    // layersWritten produces.
    const std::int64_t count = copyToAllLayers ? constantServer().numLayers() : 1;
    return std::vector<Value>(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)), value);
}

void VNLController::moveSelectionTo(const EditAddress& at) {
    // A changed keyset goes through setSelectedKeyset. An unchanged one only has the model's index
    // set, so the controller and the model agree either way.
    if (at.keyset != selectedKeyset_) {
        setSelectedKeyset(at.keyset);
    } else {
        modelData_->setSelectedKeysetIndex(at.keyset);
    }
    // Only an actual change of layer posts VNLSelectedLayerChange. Returning to the same layer
    // sends no message.
    if (at.layer != selectedLayer_) {
        setSelectedLayer(at.layer);
        notifyWithMessage(notification::VNLSelectedLayerChange{});
    } else {
        modelData_->setSelectedLayerIndex(at.layer);
    }
}

void VNLController::reselectControl(const EditAddress& at) {
    // The old indices are captured before they are overwritten, so updateHardwareControls receives
    // both the control losing the selection and the one gaining it.
    const std::int64_t oldGroup = modelData_->selectedGroupIndex();
    const std::int64_t oldControl = modelData_->selectedControlIndex();
    // Clearing the flag makes a control, not a display, the selection. reselectDisplay sets the
    // flag the other way.
    displaySelected_ = false;
    modelData_->setSelectedGroupIndex(at.group);
    modelData_->setSelectedControlIndex(at.index);
    selectOnscreen(at);
    moveSelectionTo(at);
    setIconForKeyset(modelData_->selectedKeyset());
    updateHardwareControls(oldGroup, oldControl, at.group, at.index);
}

void VNLController::reselectDisplay(const EditAddress& at) {
    displaySelected_ = true;
    // setSelectedDisplay takes the index before the group, the reverse of the address order.
    setSelectedDisplay(at.index, at.group);
    moveSelectionTo(at);
    setIconForKeyset(modelData_->selectedKeyset());
}

void VNLController::selectOnscreen(const EditAddress& at) {
    // Only an address with an onscreen counterpart moves the onscreen selection. Otherwise the
    // previous onscreen selection stays as it was.
    if (const auto onscreen = constantServer().modelDataGroupIDToOnscreenGroup(at.group, at.index)) {
        setSelectedGroup(onscreen->group);
        setSelectedControl(onscreen->control);
    }
}

// ---- Handlers of the inspector's notifications --------------------------------

void VNLController::handleUserNameChange(const notification::VNLUserNameChange& edit) {
    // With no model loaded, the handlers return before anything reaches the undo manager.
    if (!modelData_) {
        return;
    }
    undoableSetUserName(valuesForLayers(edit.userName, edit.copyToLayers), modelSelection(),
                        edit.copyToLayers);
}

void VNLController::handleDisplayUserNameChange(
    const notification::VNLDisplayUserNameChange& edit) {
    // A display name edit is dropped unless a display is selected. Its address takes the
    // controller's selected display group and index, not the model's control indices.
    if (!modelData_ || !displaySelected_) {
        return;
    }
    const EditAddress at{modelData_->selectedKeysetIndex(), modelData_->selectedLayerIndex(),
                         selectedDisplayGroup_, selectedDisplay_};
    undoableSetDisplayUserName(valuesForLayers(edit.userName, edit.copyToLayers), at,
                               edit.copyToLayers);
}

void VNLController::handleLatchStyleChange(const notification::VNLLatchChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetLatchStyle(valuesForLayers(edit.latched, edit.copyToLayers), modelSelection(),
                          edit.copyToLayers);
}

void VNLController::handleOnColorChange(const notification::VNLColorChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetOnColor(valuesForLayers(edit.color, edit.copyToLayers), modelSelection(),
                       edit.copyToLayers);
}

void VNLController::handleOffColorChange(const notification::VNLOffColorChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetOffColor(valuesForLayers(edit.color, edit.copyToLayers), modelSelection(),
                        edit.copyToLayers);
}

void VNLController::handleBrightnessChange(const notification::VNLBrightnessChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetBrightness(valuesForLayers(edit.brightness, edit.copyToLayers), modelSelection(),
                          edit.copyToLayers);
}

void VNLController::handleJogSensitivityChange(const notification::VNLJogSensChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetJogSensitivity(valuesForLayers(edit.sensitivity, edit.copyToLayers),
                              modelSelection(), edit.copyToLayers);
}

void VNLController::handleJoystickSensitivityChange(const notification::VNLJoySensChange& edit) {
    if (!modelData_) {
        return;
    }
    undoableSetJoystickSensitivity(valuesForLayers(edit.sensitivity, edit.copyToLayers),
                                   modelSelection(), edit.copyToLayers);
}

void VNLController::handleInsertEditedAction(const notification::VNLInsertEditedAction& edit) {
    if (!modelData_) {
        return;
    }
    // The model keeps its own copy: later changes the panes make to the
    // container never reach it unreported.
    std::shared_ptr<const app::VNLAction> action;
    // With nothing being edited, the action stays null. valuesForLayers then carries null to every
    // layer, and isNoAction treats that as a deletion.
    if (editedAction_ && editedAction_->action()) {
        action = editedAction_->action()->clone();
    }
    const bool copy = edit.copyToLayers;
    // Action edits are addressed by the controller's selected keyset and layer and its model-data
    // group and control indices, not by modelSelection().
    const EditAddress at{selectedKeyset_, selectedLayer_, modelDataGroupIndex_,
                         modelDataControlIndex_};
    undoableInsertAction(valuesForLayers(action, copy), at, kEditControlAction, copy);
}

void VNLController::handleDeleteAction(const notification::VNLDeleteAction& edit) {
    if (!modelData_) {
        return;
    }
    const bool copy = edit.copyToLayers;
    const EditAddress at{selectedKeyset_, selectedLayer_, modelDataGroupIndex_,
                         modelDataControlIndex_};
    // One shared null action serves every layer. undoableInsertAction clears each control's action
    // for it rather than storing it.
    const std::shared_ptr<const app::VNLAction> none = std::make_shared<app::VNLNULLAction>();
    undoableInsertAction(valuesForLayers(none, copy), at, kDeleteControlAction, copy);
}

void VNLController::handleInsertEditedDisplayAction(
    const notification::VNLInsertEditedDisplayAction&) {
    if (!modelData_) {
        return;
    }
    // Display actions are written to one layer only; this notification carries no copy flag.
    std::shared_ptr<const app::VNLAction> action;
    if (editedAction_ && editedAction_->action()) {
        action = editedAction_->action()->clone();
    }
    const EditAddress at{selectedKeyset_, selectedLayer_, selectedDisplayGroup_, selectedDisplay_};
    undoableInsertDisplayAction(std::move(action), at, kEditDisplayFunction);
}

void VNLController::handleDeleteDisplayAction(const notification::VNLDeleteDisplayAction&) {
    if (!modelData_) {
        return;
    }
    const EditAddress at{selectedKeyset_, selectedLayer_, selectedDisplayGroup_, selectedDisplay_};
    // Passing nullptr is the deletion: undoableInsertDisplayAction clears the display's action.
    undoableInsertDisplayAction(nullptr, at, kDeleteDisplayFunction);
}

// ---- Operations ----------------------------------------------------------------

// A name typed is an edit like any other: undoable under its own name. The
// field hands in its text whenever it loses the focus, so a name that
// changes nothing is no edit.
void VNLController::undoableSetUserName(const std::vector<std::string>& names,
                                        const EditAddress& at, bool copyToAllLayers) {
    // previous collects the old names of the layers actually written, in layer order. The inverse
    // closure replays them with the same address and copy flag.
    std::vector<std::string> previous;
    std::vector<std::int64_t> written;
    std::size_t position = 0;
    for (const std::int64_t layer : layersWritten(at, copyToAllLayers)) {
        const auto name = valueFor(names, position++);
        app::VNLControl* control = modelData_->controlForKeyset(at.keyset, layer, at.group, at.index);
        if (!name || !control) {
            continue;
        }
        // A control without a name is recorded as the empty string, so undoing sets an empty name.
        previous.push_back(control->userName().value_or(""));
        written.push_back(layer);
        control->setUserName(*name);
    }
    // The old names are compared with the new ones position by position. If they are all equal, no
    // undo step is made, nothing is saved and nothing is notified. For example, typing "Play" over
    // a control already named "Play" returns here.
    if (previous.size() <= names.size() &&
        std::equal(previous.begin(), previous.end(), names.begin())) {
        return;
    }
    // The inverse is this same method given the old names. Running it during undo registers a redo
    // step holding the names it replaces.
    undoManager_.registerUndo(
        [this, previous, at, copyToAllLayers] { undoableSetUserName(previous, at, copyToAllLayers); },
        at.keyset);
    undoManager_.setActionName(kChangeName);
    modelDidChange();
    if (messenger_) {
        // Only the layers collected in written are reported to the driver, so a layer with no
        // control at the address is never sent.
        for (const std::int64_t layer : written) {
            messenger_->updateProperty(ControlProperty::UserName, at.keyset, layer, at.group,
                                       at.index);
        }
    }
    app::VNLControl* edited = editedControl(at, copyToAllLayers);
    // During undo or redo the selection follows the change so it is seen. A live edit comes from
    // the selected control, so it only needs the name notification below.
    if (undoManager_.isUndoing() || undoManager_.isRedoing()) {
        if (!isModelSelection(edited)) {
            reselectControl(at);
        }
        selectOnscreen(at);
        notifyOfRemoteControlChange(selectedControl_, selectedGroup_, false);
    }
    // Sent for live edits, undo and redo alike, so the shown name follows the model.
    notifyOfControlUserNameChange(edited);
}

void VNLController::undoableSetDisplayUserName(const std::vector<std::string>& names,
                                               const EditAddress& at, bool copyToAllLayers) {
    std::vector<std::string> previous;
    std::size_t position = 0;
    for (const std::int64_t layer : layersWritten(at, copyToAllLayers)) {
        const auto name = valueFor(names, position++);
        app::VNLControl* display = modelData_->displayForKeyset(at.keyset, layer, at.group, at.index);
        if (name && display) {
            // Old display names are recorded exactly as control names are, with an empty string
            // standing in for none.
            previous.push_back(display->userName().value_or(""));
            display->setUserName(*name);
        }
    }
    if (previous.size() <= names.size() &&
        std::equal(previous.begin(), previous.end(), names.begin())) {
        return;
    }
    undoManager_.registerUndo([this, previous, at, copyToAllLayers] {
        undoableSetDisplayUserName(previous, at, copyToAllLayers);
    }, at.keyset);
    undoManager_.setActionName(kChangeName);
    modelDidChange();
    // During undo or redo the display is reselected unconditionally and its remote view is
    // refreshed visibly.
    if (undoManager_.isUndoing() || undoManager_.isRedoing()) {
        reselectDisplay(at);
        notifyOfRemoteDisplayChange(at.index, at.group, true);
    }
}

void VNLController::undoableSetLatchStyle(const std::vector<bool>& latched, const EditAddress& at,
                                          bool copyToAllLayers) {
    // This method has no no-change check: every call registers an undo step.
    std::vector<bool> previous;
    const std::vector<std::int64_t> layers = layersWritten(at, copyToAllLayers);
    std::size_t position = 0;
    for (const std::int64_t layer : layers) {
        const auto value = valueFor(latched, position++);
        app::VNLControl* control = modelData_->controlForKeyset(at.keyset, layer, at.group, at.index);
        if (!value || !control) {
            continue;
        }
        previous.push_back(control->latched());
        control->setLatched(*value);
    }
    undoManager_.registerUndo([this, previous, at, copyToAllLayers] {
        undoableSetLatchStyle(previous, at, copyToAllLayers);
    }, at.keyset);
    undoManager_.setActionName(kChangeLatchStyle);
    modelDidChange();

    app::VNLControl* edited = editedControl(at, copyToAllLayers);
    // If the edited control is already the selection, only the inspector's property view is
    // refreshed. Otherwise the selection moves to it, which covers undo and redo that land
    // elsewhere.
    if (isModelSelection(edited)) {
        notifyOfControlPropertyChange(edited);
    } else {
        reselectControl(at);
    }
    if (messenger_) {
        // One driver update is sent for each layer of the edit.
        for (const std::int64_t layer : layers) {
            messenger_->updateProperty(ControlProperty::Latch, at.keyset, layer, at.group, at.index);
        }
    }
    selectOnscreen(at);
    // The remote notification runs for live edits too, always without a visible editor update.
    notifyOfRemoteControlChange(selectedControl_, selectedGroup_, false);
}

void VNLController::undoableSetOnColor(const std::vector<std::int64_t>& colors,
                                       const EditAddress& at, bool copyToAllLayers) {
    // On and off colours share setColor. The property passed picks the getter and setter, and it
    // is captured in the undo closure.
    setColor(colors, at, copyToAllLayers, ControlProperty::OnColor);
}

void VNLController::undoableSetOffColor(const std::vector<std::int64_t>& colors,
                                        const EditAddress& at, bool copyToAllLayers) {
    setColor(colors, at, copyToAllLayers, ControlProperty::OffColor);
}

void VNLController::setColor(const std::vector<std::int64_t>& colors, const EditAddress& at,
                             bool copyToAllLayers, ControlProperty side) {
    const bool off = side == ControlProperty::OffColor;
    // The side is chosen once. colorOf serves for the old value, for the test that the control has
    // this colour at all, and for the announced value.
    const auto colorOf = [off](const app::VNLControl& control) {
        return off ? offColorOf(control) : onColorOf(control);
    };
    std::vector<std::int64_t> previous;
    std::size_t position = 0;
    for (const std::int64_t layer : layersWritten(at, copyToAllLayers)) {
        app::VNLControl* control = modelData_->controlForKeyset(at.keyset, layer, at.group, at.index);
        // A layer lacking the colour is skipped without consuming a value, because position
        // advances only on a write. Copying {A,B,C} over three layers where layer 0 has none
        // writes A to layer 1 and B to layer 2. On undo, previous {old1,old2} lines up with the
        // same two layers.
        const auto old = control ? colorOf(*control) : std::nullopt;
        const auto color = valueFor(colors, position);
        if (!old || !color) {
            continue;
        }
        ++position;
        previous.push_back(*old);
        off ? setOffColor(*control, *color) : setOnColor(*control, *color);
        if (messenger_) {
            messenger_->updateProperty(side, at.keyset, layer, at.group, at.index);
        }
    }
    // Announcements use onscreen coordinates. With no onscreen counterpart, or nothing written, no
    // colour notification is sent.
    const auto onscreen = constantServer().modelDataGroupIDToOnscreenGroup(at.group, at.index);
    if (!previous.empty() && onscreen) {
        // What the selected layer now shows.
        const app::VNLControl* shown = modelData_->controlForKeyset(
            at.keyset, copyToAllLayers ? modelData_->selectedLayerIndex() : at.layer, at.group,
            at.index);
        const std::int64_t announced = shown ? colorOf(*shown).value_or(0) : 0;
        if (off) {
            notifyOfControlOffColorChange(announced, onscreen->group, onscreen->control);
        } else {
            notifyOfControlOnColorChange(announced, onscreen->group, onscreen->control);
        }
    }
    // previous holds only the colours replaced, so the inverse restores exactly the written
    // layers.
    undoManager_.registerUndo([this, previous, at, copyToAllLayers, side] {
        setColor(previous, at, copyToAllLayers, side);
    }, at.keyset);
    undoManager_.setActionName(kChangeColor);
    modelDidChange();
    // The selection moves only when needed. The onscreen selection is refreshed either way.
    if (!isModelSelection(editedControl(at, copyToAllLayers))) {
        reselectControl(at);
    }
    selectOnscreen(at);
}

void VNLController::setIntegerProperty(const std::vector<std::int64_t>& values,
                                       const EditAddress& at, bool copyToAllLayers,
                                       ControlProperty property) {
    // Each written layer is paired with its value so the inverse can name its layers exactly.
    // Copying 5 over layers {0,1,2} gives {(0,5),(1,5),(2,5)}.
    LayerValues inLayers;
    std::size_t position = 0;
    for (const std::int64_t layer : layersWritten(at, copyToAllLayers)) {
        if (const auto value = valueFor(values, position++)) {
            inLayers.emplace_back(layer, *value);
        }
    }
    setIntegerPropertyInLayers(inLayers, at, property);
}

// A slider hands in its value once it is let go: one edit, undoable under
// the property's name; a value that changes nothing is no edit.
void VNLController::setIntegerPropertyInLayers(const LayerValues& values, const EditAddress& at,
                                               ControlProperty property) {
    LayerValues previous;
    for (const auto& [layer, value] : values) {
        app::VNLControl* control = modelData_->controlForKeyset(at.keyset, layer, at.group, at.index);
        const auto old = control ? integerOf(*control, property) : std::nullopt;
        if (!old) {
            continue;
        }
        // A change is judged by reading back after the write, not by comparing the request with
        // the old value. A request that the setter normalises to the stored value is therefore no
        // edit.
        setIntegerOf(*control, property, value);
        if (integerOf(*control, property) != old) {
            previous.emplace_back(layer, *old);
        }
    }
    // If nothing changed in any layer, there is no undo step, no save and no notification.
    if (previous.empty()) {
        return;
    }
    // The inverse restores only the layers that changed, with their old values. Layers already at
    // the requested value are left untouched by undo.
    undoManager_.registerUndo(
        [this, previous, at, property] { setIntegerPropertyInLayers(previous, at, property); },
        at.keyset);
    undoManager_.setActionName(undoNameOf(property));
    modelDidChange();
    if (messenger_) {
        // The driver hears only about the layers that changed.
        for (const auto& [layer, value] : previous) {
            messenger_->updateProperty(property, at.keyset, layer, at.group, at.index);
        }
    }
    if (undoManager_.isUndoing() || undoManager_.isRedoing()) {
        // The check uses the control in at.layer.
        if (!isModelSelection(editedControl(at, false))) {
            reselectControl(at);
        }
        selectOnscreen(at);
        notifyOfRemoteControlChange(selectedControl_, selectedGroup_, false);
    }
}

void VNLController::undoableSetBrightness(const std::vector<std::int64_t>& values,
                                          const EditAddress& at, bool copyToAllLayers) {
    setIntegerProperty(values, at, copyToAllLayers, ControlProperty::Brightness);
}

void VNLController::undoableSetJogSensitivity(const std::vector<std::int64_t>& values,
                                              const EditAddress& at, bool copyToAllLayers) {
    setIntegerProperty(values, at, copyToAllLayers, ControlProperty::JogSensitivity);
}

void VNLController::undoableSetJoystickSensitivity(const std::vector<std::int64_t>& values,
                                                   const EditAddress& at, bool copyToAllLayers) {
    setIntegerProperty(values, at, copyToAllLayers, ControlProperty::JoystickSensitivity);
}

void VNLController::undoableInsertAction(const ActionList& actions, const EditAddress& at,
                                         const std::string& undoName, bool copyToAllLayers) {
    ActionList previous;
    const std::vector<std::int64_t> layers = layersWritten(at, copyToAllLayers);
    std::size_t position = 0;
    // Tracks whether at.layer itself receives a real action; the other layers do not affect it. If
    // at.layer is not written, it stays false.
    bool newActionIsReal = false;
    for (const std::int64_t layer : layers) {
        const auto entry = valueFor(actions, position++);
        app::VNLControl* control = modelData_->controlForKeyset(at.keyset, layer, at.group, at.index);
        if (!entry || !control) {
            continue;
        }
        const bool none = isNoAction(*entry);
        if (layer == at.layer) {
            newActionIsReal = !none;
        }
        // The old action is cloned so later changes to the control do not reach the undo step. A
        // missing action is recorded as VNLNULLAction, so the inverse clears it again through
        // isNoAction.
        previous.push_back(control->action()
                               ? std::shared_ptr<const app::VNLAction>(control->action()->clone())
                               : std::make_shared<app::VNLNULLAction>());
        // A no-action entry clears the control's action with nullptr; otherwise the entry's action
        // is passed to setAction.
        control->setAction(none ? nullptr : entry->get());
    }
    undoManager_.registerUndo([this, previous, at, undoName, copyToAllLayers] {
        undoableInsertAction(previous, at, undoName, copyToAllLayers);
    }, at.keyset);
    undoManager_.setActionName(undoName);
    modelDidChange();

    app::VNLControl* edited = editedControl(at, copyToAllLayers);
    const bool selected = isModelSelection(edited);
    // This is false only for a live edit of the selected control that puts a real action in
    // at.layer, since the editor already shows what was entered. Undo, redo, deletion and edits of
    // another control all ask for a visible update. Deleting the selected control's action gives
    // newActionIsReal false, so the update is visible.
    const bool visibleEditorUpdate = !(selected && !undoManager_.isUndoing() &&
                                       !undoManager_.isRedoing() && newActionIsReal);
    if (!selected) {
        reselectControl(at);
    }
    if (messenger_) {
        for (const std::int64_t layer : layers) {
            messenger_->updateProperty(ControlProperty::Action, at.keyset, layer, at.group,
                                       at.index);
        }
    }
    selectOnscreen(at);
    // Among the operations here, only the two action operations call
    // notifyKeysetSummaryNeedsUpdate.
    notifyKeysetSummaryNeedsUpdate();
    notifyOfRemoteControlChange(selectedControl_, selectedGroup_, visibleEditorUpdate);
}

void VNLController::undoableInsertDisplayAction(std::shared_ptr<const app::VNLAction> action,
                                                const EditAddress& at,
                                                const std::string& undoName) {
    // With no display at the address, the method returns before any undo step is registered.
    app::VNLControl* display = modelData_->displayForKeyset(at.keyset, at.layer, at.group, at.index);
    if (!display) {
        return;
    }
    // Null-type actions become null, so the display stores no action and later code can test the
    // pointer alone.
    if (isNoAction(action)) {
        action.reset();
    }
    std::shared_ptr<const app::VNLAction> previous;
    // The old action is cloned before setAction replaces it. With no old action, previous stays
    // null and the inverse becomes a deletion.
    if (display->action()) {
        previous = display->action()->clone();
    }
    display->setAction(action.get());
    undoManager_.registerUndo(
        [this, previous, at, undoName] { undoableInsertDisplayAction(previous, at, undoName); },
        at.keyset);
    undoManager_.setActionName(undoName);
    modelDidChange();

    bool visibleEditorUpdate = true;
    // For the selected display in the selected keyset and layer, the update is visible only for
    // undo, redo or deletion. Any other display is reselected, and its update is always visible.
    if (display == modelData_->selectedDisplay() && at.keyset == selectedKeyset_ &&
        at.layer == selectedLayer_) {
        visibleEditorUpdate =
            undoManager_.isUndoing() || !action || undoManager_.isRedoing();
    } else {
        reselectDisplay(at);
    }
    if (messenger_) {
        // A deletion sends null to the driver.
        messenger_->updateDisplayAction(action.get(), at.keyset, at.layer, at.group, at.index);
    }
    notifyOfRemoteDisplayChange(at.index, at.group, visibleEditorUpdate);
}

}  // namespace vnl::shell
