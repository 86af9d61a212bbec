/*
 * Builds and runs the MIDI pane for one control kind, chosen by `type_`. The mode radios pick no
 * action, native MIDI or a custom message. Every widget edit reaches
 * `updateActionWithDataFromSender` with its tag. That method either changes the held action in
 * place or makes a new one with `makeNewMIDIAction` and stores it with `action().setAction`.
 * `updateForNewAction` works the other way, reading the held action back into the widgets. For a
 * four-way control, `currentAxis_` picks which of the action's two messages is edited and shown.
 * The custom widgets stay hidden unless the mode is custom.
 */
#include "app/inspector/VNLMIDIActionEditorView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/inspector/InspectorController.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLEncoderMIDIAction.h"
#include "app/model/VNLMIDIAction.h"

namespace vnl::inspector {

namespace {

// The byte written in place of a data byte when its "Follows value" box is checked; the display
// code compares against it to tell a following byte from a fixed one.
constexpr std::uint8_t kFollowsValue = app::VNLMIDIAction::kValuePlaceholder;
// Commands above this are one-byte system messages.
constexpr int kLastChannelCommand = 0xF2;
// The high nibble of a channel message is the command and the low nibble is the channel: 0x93
// splits into command 0x90 and channel bits 3, which is shown as channel 4.
constexpr int kStatusMask = 0xF0;
constexpr int kChannelMask = 0x0F;
// Program change and channel pressure (0xC0, 0xD0) carry one data byte.
constexpr int kOneDataByteBit = 0x10;
// Setting bit 0x10 maps both 0xC0 and 0xD0 onto 0xD0, so one comparison finds both one-data-byte
// commands; 0x80 becomes 0x90 and does not match.
constexpr int kOneDataByteCommand = 0xD0;
// Selected when a custom action holds no message bytes.
constexpr int kDefaultCommand = 0x80;
// Passed to every new encoder MIDI action this pane creates.
constexpr std::uint32_t kEncoderResolution = 1;

// Each item's data is its status byte, which `selectCommand` searches for. Entries above 0xF2
// produce a one-byte message; the others take a channel and data bytes.
const std::pair<int, const char*> kCommands[] = {
    {0x80, "Note Off"},         {0x90, "Note On"},        {0xA0, "Polyphonic Pressure"},
    {0xB0, "Control Change"},   {0xC0, "Program Change"}, {0xD0, "Channel Pressure"},
    {0xE0, "Pitch Bend"},       {0xF6, "Tune Request"},   {0xF8, "Timing Clock"},
    {0xFA, "Start"},            {0xFB, "Continue"},       {0xFC, "Stop"},
    {0xFE, "Active Sensing"},   {0xFF, "System Reset"},
};

// Creates a spin box limited to low..high.
QSpinBox* spinBox(int low, int high, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    return box;
}

}  // namespace

// The custom widgets are nested: `data2Controls_` sits inside `allChannelControls_`, which sits
// inside `customMIDIControls_`. Hiding an outer widget therefore hides the rows inside it. Mode
// and command changes go through `handleActionParameterChange`; spin boxes and check boxes go
// through `handleEnteredValue`.
VNLMIDIActionEditorView::VNLMIDIActionEditorView(InspectorController& inspector,
                                                 std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      modeRadios_(new QButtonGroup(this)),
      customMIDIControls_(new QWidget(this)),
      allChannelControls_(new QWidget(customMIDIControls_)),
      data2Controls_(new QWidget(allChannelControls_)) {
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout();
    // Each radio's id is its mode constant, so `checkedId()` gives the mode and
    // `button(midiMode())` finds the radio for a stored mode.
    for (const auto& [mode, title] : {std::pair{kNoMode, "None"}, std::pair{kNativeMode, "Native MIDI"},
                                      std::pair{kCustomMode, "Custom Message"}}) {
        auto* radio = new QRadioButton(tr(title), this);
        modeRadios_->addButton(radio, mode);
        modes->addWidget(radio);
    }
    layout->addLayout(modes);
    connect(modeRadios_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kModeRadiosTag); });

    // Only four-way controls get axis radios; for every other kind `currentAxisRadios_` stays
    // null.
    if (isFourWay()) {
        currentAxisRadios_ = new QButtonGroup(this);
        auto* axes = new QHBoxLayout();
        for (const auto& [axis, title] : {std::pair{0, "Horizontal"}, std::pair{1, "Vertical"}}) {
            auto* radio = new QRadioButton(tr(title), this);
            currentAxisRadios_->addButton(radio, axis);
            axes->addWidget(radio);
        }
        // Checking Horizontal matches the starting value `currentAxis_ = 0`.
        currentAxisRadios_->button(0)->setChecked(true);
        layout->addLayout(axes);
        connect(currentAxisRadios_, &QButtonGroup::idClicked, this,
                [this](int axis) { handleCurrentAxisRadios(axis); });
    }

    auto* custom = new QVBoxLayout(customMIDIControls_);
    commandTypePopup_ = new QComboBox(customMIDIControls_);
    for (const auto& [tag, title] : kCommands) {
        commandTypePopup_->addItem(tr(title), tag);
    }
    custom->addWidget(commandTypePopup_);
    connect(commandTypePopup_, &QComboBox::activated, this,
            [this](int) { handleActionParameterChange(kCommandTag); });

    auto* channelForm = new QFormLayout(allChannelControls_);
    channelField_ = spinBox(kMinChannel, kMaxChannel, allChannelControls_);
    channelForm->addRow(tr("Channel:"), channelField_);
    data1Field_ = spinBox(0, kMaxData, allChannelControls_);
    followsValue1Check_ = new QCheckBox(tr("Follows value"), allChannelControls_);
    auto* data1Row = new QHBoxLayout();
    data1Row->addWidget(data1Field_);
    data1Row->addWidget(followsValue1Check_);
    channelForm->addRow(tr("Data 1:"), data1Row);
    auto* data2Row = new QHBoxLayout(data2Controls_);
    data2Row->setContentsMargins(0, 0, 0, 0);
    data2Field_ = spinBox(0, kMaxData, data2Controls_);
    followsValue2Check_ = new QCheckBox(tr("Follows value"), data2Controls_);
    data2Row->addWidget(data2Field_);
    data2Row->addWidget(followsValue2Check_);
    channelForm->addRow(tr("Data 2:"), data2Controls_);
    custom->addWidget(allChannelControls_);
    layout->addWidget(customMIDIControls_);
    layout->addStretch(1);

    // A spin box commits its value on editingFinished (focus lost or Enter pressed), not on every
    // keystroke.
    for (const auto& [box, tag] : {std::pair{channelField_, kChannelTag},
                                   std::pair{data1Field_, kData1Tag},
                                   std::pair{data2Field_, kData2Tag}}) {
        connect(box, &QSpinBox::editingFinished, this,
                [this, tag = tag] { handleEnteredValue(tag); });
    }
    for (const auto& [box, tag] : {std::pair{followsValue1Check_, kFollows1Tag},
                                   std::pair{followsValue2Check_, kFollows2Tag}}) {
        connect(box, &QCheckBox::clicked, this,
                [this, tag = tag] { handleEnteredValue(tag); });
    }
    // Stays hidden until a custom message is made or displayed.
    customMIDIControls_->hide();
}

bool VNLMIDIActionEditorView::isFourWay() const {
    return type_ == app::ActionType::FourWayMIDI;
}

// ---- Edits ---------------------------------------------------------------------

void VNLMIDIActionEditorView::updateActionWithDataFromSender(int tag) {
    // Any custom widget rebuilds the whole message from all the widgets, so the tag only separates
    // mode changes from message edits.
    switch (tag) {
        case kModeRadiosTag:
            handleMIDIModeChange(modeRadios_->checkedId());
            break;
        case kCommandTag:
        case kChannelTag:
        case kData1Tag:
        case kFollows1Tag:
        case kData2Tag:
        case kFollows2Tag:
            makeCustomMIDIAction();
            break;
        default:
            break;
    }
}

// When no radio is checked, `checkedId()` returns -1. That reaches the default case, which clears
// the action but leaves the custom controls as they were.
void VNLMIDIActionEditorView::handleMIDIModeChange(int mode) {
    switch (mode) {
        case kNativeMode:
            makeNativeMIDIAction();
            break;
        case kCustomMode:
            makeCustomMIDIAction();
            break;
        case kNoMode:
            customMIDIControls_->hide();
            action().setAction(nullptr);
            break;
        default:
            action().setAction(nullptr);
            break;
    }
}

// The action class follows `type_`. A four-way action gets the message in the current axis's slot
// and an empty message in the other: axis 1 fills the second slot. An unknown type returns null,
// so the caller's `setAction` leaves the container empty.
std::unique_ptr<app::VNLAction> VNLMIDIActionEditorView::makeNewMIDIAction(
    std::uint32_t mode, std::span<const std::uint8_t> message) const {
    switch (type_) {
        case app::ActionType::ButtonMIDI:
            return std::make_unique<app::VNLButtonMIDIAction>(mode, message, nullptr);
        case app::ActionType::EncoderMIDI:
            return std::make_unique<app::VNLEncoderMIDIAction>(mode, message, nullptr,
                                                               kEncoderResolution);
        case app::ActionType::FourWayMIDI:
            return currentAxis_ == 1
                       ? std::make_unique<app::VNL4WayMIDIAction>(mode, std::span<const std::uint8_t>{},
                                                                  message, nullptr)
                       : std::make_unique<app::VNL4WayMIDIAction>(mode, message,
                                                                  std::span<const std::uint8_t>{},
                                                                  nullptr);
        case app::ActionType::ShuttleMIDI:
            return std::make_unique<app::VNLShuttleMIDIAction>(mode, message, nullptr);
        case app::ActionType::JogMIDI:
            return std::make_unique<app::VNLJogMIDIAction>(mode, message, nullptr);
        default:
            return nullptr;
    }
}

// An existing MIDI action of this pane's type is kept and switched to native mode with its message
// emptied. A four-way action has both axes emptied, not only the current one.
void VNLMIDIActionEditorView::makeNativeMIDIAction() {
    customMIDIControls_->hide();
    auto* held = dynamic_cast<app::VNLMIDIAction*>(actionOfPaneType());
    if (!held) {
        action().setAction(makeNewMIDIAction(app::VNLMIDIAction::kNativeMode, {}));
        return;
    }
    held->setMidiMode(app::VNLMIDIAction::kNativeMode);
    if (auto* trackball = dynamic_cast<app::VNL4WayMIDIAction*>(held)) {
        trackball->setMidiMessage({}, 0);
        trackball->setMidiMessage({}, 1);
    } else {
        held->setMidiMessage({});
    }
}

// Example: Control Change (0xB0), channel 3, data 7 and 100 gives {0xB3, 7, 100} with size 3.
// Program Change on channel 1 with data 5 gives {0xC0, 5} with size 2. Timing Clock gives {0xF8}
// with size 1.
std::size_t VNLMIDIActionEditorView::customMessage(Message& message) const {
    const int command = commandTypePopup_->currentData().toInt();
    if (command > kLastChannelCommand) {
        message[0] = static_cast<std::uint8_t>(command);
        return 1;
    }
    // Clamped before they make a byte: a channel outside 1-16 or a data value
    // above 127 would turn into another status byte.
    const int channel = std::clamp(channelField_->value(), kMinChannel, kMaxChannel);
    // Channels 1–16 become the nibble 0–15.
    message[0] = static_cast<std::uint8_t>(command | (channel - 1));
    message[1] = followsValue1Check_->isChecked()
                     ? kFollowsValue
                     : static_cast<std::uint8_t>(std::clamp(data1Field_->value(), 0, kMaxData));
    // 0xC0 and 0xD0 stop after one data byte, so any data-2 widget value is ignored.
    if ((command | kOneDataByteBit) == kOneDataByteCommand) {
        return 2;
    }
    message[2] = followsValue2Check_->isChecked()
                     ? kFollowsValue
                     : static_cast<std::uint8_t>(std::clamp(data2Field_->value(), 0, kMaxData));
    return 3;
}

// Edits a held action in place; for a four-way action only the current axis is rewritten. With no
// MIDI action held, a new one is created. Afterwards the editors are refreshed from the stored
// action, so the visible rows match the message size.
void VNLMIDIActionEditorView::makeCustomMIDIAction() {
    Message message{};
    const std::size_t size = customMessage(message);
    const std::span<const std::uint8_t> bytes(message.data(), size);
    if (auto* held = dynamic_cast<app::VNLMIDIAction*>(actionOfPaneType())) {
        held->setMidiMode(app::VNLMIDIAction::kCustomMode);
        if (auto* trackball = dynamic_cast<app::VNL4WayMIDIAction*>(held)) {
            trackball->setMidiMessage(bytes, currentAxis_);
        } else {
            held->setMidiMessage(bytes);
        }
    } else {
        action().setAction(makeNewMIDIAction(app::VNLMIDIAction::kCustomMode, bytes));
    }
    // Empty when `makeNewMIDIAction` returned null; the editors are then left unchanged.
    if (const app::VNLAction* made = action().action()) {
        displayCustomMIDIEditors(*made);
    }
}

// Any axis id of 1 or more counts as vertical. Only the widgets are refreshed to show that axis's
// message; the action is not changed.
void VNLMIDIActionEditorView::handleCurrentAxisRadios(int axis) {
    currentAxis_ = axis >= 1 ? 1 : 0;
    if (actionOfPaneType()) {
        updateForNewAction();
    }
}

// ---- Showing ---------------------------------------------------------------------

std::size_t VNLMIDIActionEditorView::getCustomMessage(Message& message,
                                                      const app::VNLAction& held) const {
    // The four-way cast comes before the general MIDI cast so that the message for the chosen axis
    // is read.
    if (const auto* trackball = dynamic_cast<const app::VNL4WayMIDIAction*>(&held)) {
        return trackball->getMidiMessage(message, currentAxis_);
    }
    if (const auto* midi = dynamic_cast<const app::VNLMIDIAction*>(&held)) {
        return midi->getMidiMessage(message);
    }
    return 0;
}

// The message size decides the rows: 1 hides channel and data, 2 hides data 2, and 3 shows all.
// Size 0 shows channel and data 1 but hides data 2. A data field is disabled while its byte
// follows the value.
void VNLMIDIActionEditorView::displayCustomMIDIEditors(const app::VNLAction& held) {
    Message message{};
    const std::size_t size = getCustomMessage(message, held);
    if (size >= 2) {
        data1Field_->setEnabled(message[1] != kFollowsValue);
    }
    if (size == 3) {
        data2Field_->setEnabled(message[2] != kFollowsValue);
    }
    data2Controls_->setVisible(size == 3);
    allChannelControls_->setVisible(size != 1);
    customMIDIControls_->show();
}

void VNLMIDIActionEditorView::setChannelEditorsValue(std::uint64_t value) {
    // The stored nibble 0–15 is shown as channel 1–16.
    channelField_->setValue(static_cast<int>(value) + 1);
}

void VNLMIDIActionEditorView::setDataEditorsValue(QSpinBox* field, QCheckBox* follows,
                                                  std::uint64_t value) {
    // While the byte follows the value, the spin box keeps its earlier number.
    follows->setChecked(value == kFollowsValue);
    if (value != kFollowsValue) {
        field->setValue(static_cast<int>(value));
    }
}

void VNLMIDIActionEditorView::selectCommand(int tag) {
    const int index = commandTypePopup_->findData(tag);
    // A status byte with no item falls back to the first item.
    commandTypePopup_->setCurrentIndex(index < 0 ? 0 : index);
}

void VNLMIDIActionEditorView::updateForNewAction() {
    // With no MIDI action of this pane's type, the pane shows None.
    const auto* held = dynamic_cast<const app::VNLMIDIAction*>(actionOfPaneType());
    if (!held) {
        modeRadios_->button(kNoMode)->setChecked(true);
        customMIDIControls_->hide();
        return;
    }
    // The radio whose id equals the stored mode is checked.
    if (QAbstractButton* mode = modeRadios_->button(static_cast<int>(held->midiMode()))) {
        mode->setChecked(true);
    } else {
        // Qt keeps one radio checked; a mode without a radio shows none.
        modeRadios_->setExclusive(false);
        for (QAbstractButton* radio : modeRadios_->buttons()) {
            radio->setChecked(false);
        }
        // Exclusivity is switched off while unchecking, because an exclusive group refuses to
        // leave every radio unchecked.
        modeRadios_->setExclusive(true);
    }
    if (held->midiMode() != app::VNLMIDIAction::kCustomMode) {
        customMIDIControls_->hide();
        return;
    }
    displayCustomMIDIEditors(*held);
    Message message{};
    const std::size_t size = getCustomMessage(message, *held);
    // Data 2 is loaded only for three-byte messages.
    if (size == 3) {
        setDataEditorsValue(data2Field_, followsValue2Check_, message[2]);
    }
    // A two- or three-byte message is split into command and channel. A one-byte message selects
    // the whole byte. An empty message resets the editors to defaults.
    if (size == 2 || size == 3) {
        selectCommand(message[0] & kStatusMask);
        setChannelEditorsValue(message[0] & kChannelMask);
        setDataEditorsValue(data1Field_, followsValue1Check_, message[1]);
    } else if (size == 1) {
        selectCommand(message[0]);
    } else {
        selectCommand(kDefaultCommand);
        setChannelEditorsValue(0);
        data1Field_->setValue(0);
        data2Field_->setValue(0);
    }
}

}  // namespace vnl::inspector
