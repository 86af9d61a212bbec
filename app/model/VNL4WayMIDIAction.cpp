/*
 * Adds a second MIDI message so a trackball sends one message per axis. Axis 0 uses the base
 * message and any other axis uses the one kept here. The constructors, accessors, inspector
 * description and archive writing all route by axis in this way. The second message is archived
 * only in custom mode.
 */
#include "app/model/VNL4WayMIDIAction.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayoutService.h"
#include "app/model/VNLText.h"

namespace vnl::app {
namespace {

// Passed as indices to the layout's midiModeDescriptor to label the horizontal and vertical halves
// of the description.
constexpr std::int64_t kHorizontalDescriptor = 3;
constexpr std::int64_t kVerticalDescriptor = 4;

// Appends a space after each byte and shows the placeholder byte as the word "value". An empty
// message reads "none ".
std::string describeBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return "none ";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += byte == VNLMIDIAction::kValuePlaceholder ? "value " : hex2(byte) + " ";
    }
    return text;
}

}  // namespace

VNL4WayMIDIAction::VNL4WayMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> hMessage,
                                     std::span<const std::uint8_t> vMessage, VNLControl* control)
    : VNLMIDIAction(mode, hMessage, control) {
    messageSize2_ = storeMessage(message2_, vMessage);
}

VNL4WayMIDIAction::VNL4WayMIDIAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLMIDIAction(archive, control) {
    // Reads the second message under its own key, using the mode the base constructor already
    // read, so the base must be built first.
    messageSize2_ = readMessage(archive, VNL_Key_MIDIMessage2, midiMode(), message2_);
}

std::uint32_t VNL4WayMIDIAction::messageSizeForAxis(std::int64_t axis) const {
    return axis == 0 ? messageSize() : messageSize2_;
}

std::span<const std::uint8_t> VNL4WayMIDIAction::messageForAxis(std::int64_t axis) const {
    return axis == 0 ? message() : std::span<const std::uint8_t>(message2_.data(), messageSize2_);
}

std::size_t VNL4WayMIDIAction::getMidiMessage(std::span<std::uint8_t> buffer,
                                              std::int64_t axis) const {
    const auto stored = messageForAxis(axis);
    // A buffer shorter than the stored message gets no bytes and the result is 0; a partial
    // message is never copied.
    if (stored.size() > buffer.size())
        return 0;
    std::copy(stored.begin(), stored.end(), buffer.begin());
    return stored.size();
}

void VNL4WayMIDIAction::setMidiMessage(std::span<const std::uint8_t> bytes, std::int64_t axis) {
    if (axis == 0) {
        VNLMIDIAction::setMidiMessage(bytes);
    } else {
        messageSize2_ = storeMessage(message2_, bytes);
    }
}

std::optional<std::string> VNL4WayMIDIAction::actionDescriptor() const {
    const VNL_Constant_Server& layout = layoutService();
    // In native mode the description is just the mode's name. Otherwise it is the custom mode's
    // name followed by each axis's label and bytes.
    if (midiMode() == kNativeMode)
        return std::string(layout.midiModeDescriptor(kNativeMode));
    std::string text = std::string(layout.midiModeDescriptor(kCustomMode)) + ": " +
                       std::string(layout.midiModeDescriptor(kHorizontalDescriptor)) + " - ";
    text += describeBytes(messageForAxis(0));
    text += std::string(layout.midiModeDescriptor(kVerticalDescriptor)) + " - ";
    text += describeBytes(messageForAxis(1));
    return text;
}

void VNL4WayMIDIAction::writeTo(plist::Dict& dict) const {
    VNLMIDIAction::writeTo(dict);
    if (midiMode() == kCustomMode) {
        put(dict, VNL_Key_MIDIMessage2,
            plist::Data{{message2_.begin(), message2_.begin() + messageSize2_}});
    }
}

}  // namespace vnl::app
