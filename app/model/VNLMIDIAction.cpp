/*
 * Holds a MIDI action's mode and a fixed buffer of up to three message bytes, and reads, edits,
 * describes and archives them. Every path that sets the bytes goes through storeMessage, which
 * keeps the size at 3 or less and zeroes the unused bytes. The message is archived, and read back,
 * only in custom mode; any other mode keeps a size of 0 from the archive.
 */
#include "app/model/VNLMIDIAction.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayoutService.h"
#include "app/model/VNLText.h"

namespace vnl::app {

VNLMIDIAction::VNLMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> message,
                             VNLControl* control)
    : VNLAction(control), midiMode_(mode) {
    // Bytes past the third are cut, and the size records how many were kept.
    messageSize_ = storeMessage(message_, message);
}

VNLMIDIAction::VNLMIDIAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLAction(archive, control),
      midiMode_(archive.uint32(VNL_Key_MIDIMode, VNLArchiveReader::Need::Required).value_or(0)) {
    // midiMode_ is already set here, so readMessage knows whether a message belongs in the archive
    // at all.
    messageSize_ = readMessage(archive, VNL_Key_MIDIMessage, midiMode_, message_);
}

std::uint32_t VNLMIDIAction::storeMessage(std::array<std::uint8_t, 4>& into,
                                          std::span<const std::uint8_t> bytes) {
    // Zeroing first leaves every byte past the size at 0. The fourth byte is therefore always 0,
    // since at most 3 are copied.
    into.fill(0);
    const std::size_t size = std::min(bytes.size(), kMaxMessageSize);
    std::copy_n(bytes.begin(), size, into.begin());
    return static_cast<std::uint32_t>(size);
}

std::uint32_t VNLMIDIAction::readMessage(const VNLArchiveReader& archive, std::string_view key,
                                         std::uint32_t mode, std::array<std::uint8_t, 4>& into) {
    // Only custom mode stores a message, and other modes get size 0. The has() call marks the key
    // as known, so it is not reported.
    if (mode != kCustomMode) {
        archive.has(key);  // a stale message of another mode is not an unknown key
        return 0;
    }
    const plist::Data* data = archive.data(key, VNLArchiveReader::Need::Required);
    if (!data)
        return 0;
    // A longer message is noted, and storeMessage then keeps its first three bytes.
    if (data->bytes.size() > kMaxMessageSize) {
        archive.note("a MIDI message longer than 3 bytes keeps its first 3");
    }
    return storeMessage(into, data->bytes);
}

std::size_t VNLMIDIAction::getMidiMessage(std::span<std::uint8_t> buffer) const {
    // The size is at most 3, so a buffer of 3 bytes always receives the whole message.
    if (messageSize_ > buffer.size())
        return 0;
    std::copy_n(message_.begin(), messageSize_, buffer.begin());
    return messageSize_;
}

void VNLMIDIAction::setMidiMessage(std::span<const std::uint8_t> bytes) {
    messageSize_ = storeMessage(message_, bytes);
}

std::optional<std::string> VNLMIDIAction::actionDescriptor() const {
    const VNL_Constant_Server& layout = layoutService();
    // Native mode shows only its descriptor, since it sends the control's own hardware message.
    if (midiMode_ == kNativeMode)
        return std::string(layout.midiModeDescriptor(kNativeMode));
    // The first byte shows even when none is stored, as the driver's buffer does.
    std::string text = std::string(layout.midiModeDescriptor(midiMode_)) + ": " + hex2(message_[0]);
    // Byte 0 is printed in hex even when it is the placeholder. Later placeholder bytes read "
    // value", and other bytes get a space before and after their hex. For example, 90 F1 40 gives
    // the descriptor, ": ", the hex of 0x90, " value", then " " and the hex of 0x40 followed by a
    // space.
    for (std::uint32_t i = 1; i < messageSize_; ++i) {
        text += message_[i] == kValuePlaceholder ? " value" : " " + hex2(message_[i]) + " ";
    }
    return text;
}

void VNLMIDIAction::writeTo(plist::Dict& dict) const {
    VNLAction::writeTo(dict);
    put(dict, VNL_Key_MIDIMode, plist::Value(midiMode_));
    // Writing the message only in custom mode mirrors readMessage.
    if (midiMode_ == kCustomMode) {
        put(dict, VNL_Key_MIDIMessage,
            plist::Data{{message_.begin(), message_.begin() + messageSize_}});
    }
}

}  // namespace vnl::app
