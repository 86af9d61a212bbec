#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"

#include <algorithm>

namespace {

// Flag (code index) of a status byte met inside an ordinary message.
std::uint8_t FlagForStatus(std::uint8_t status) {
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        case 0xF6:
            return 5;
        default:  // channel messages by their high nibble; other system bytes 15
            return status >> 4;
    }
}

}  // namespace

VNL_MIDIMessage::VNL_MIDIMessage(std::uint32_t poolIndex) : poolIndex_(poolIndex) {}

VNL_MIDIMessage::~VNL_MIDIMessage() = default;

void VNL_MIDIMessage::SetMessage(const std::uint8_t* bytes, std::uint32_t length) {
    if (length >= kCapacity || (bytes == nullptr && length > 0)) {
        length_ = 0;
        return;
    }
    std::copy(bytes, bytes + length, bytes_.begin());
    length_ = length;
}

void VNL_MIDIMessage::GetMessage(std::uint8_t* buffer, std::uint32_t& length) const {
    if (length_ > length) {
        length = 0;
        return;
    }
    std::copy(bytes_.begin(), bytes_.begin() + length_, buffer);
    length = length_;
}

void VNL_MIDIMessage::GetMessageWithFlag(std::uint8_t* buffer, std::uint32_t& length) const {
    if (length_ > 0 && bytes_[0] == 0xF0) {
        GetSysexWithFlags(buffer, length);
        return;
    }
    const std::uint32_t capacity = length;
    length = 0;
    if (length_ + length_ / 3 + 1 >= capacity) {
        return;
    }
    // A message of one- and two-byte messages needs more flags than the test
    // above allows for, so the whole size is counted before anything is written.
    const auto statusCount = static_cast<std::uint32_t>(std::count_if(
        bytes_.begin(), bytes_.begin() + length_, [](std::uint8_t byte) { return byte >= 0x80; }));
    if (length_ + statusCount > capacity) {
        return;
    }
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < length_; ++i) {
        const std::uint8_t byte = bytes_[i];
        if (byte >= 0x80) {
            buffer[written++] = FlagForStatus(byte);
        }
        buffer[written++] = byte;
    }
    length = written;
}

void VNL_MIDIMessage::GetSysexWithFlags(std::uint8_t* buffer, std::uint32_t& length) const {
    const std::uint32_t capacity = length;
    length = 0;
    if (length_ + length_ / 3 + length_ % 3 + 1 > capacity) {
        return;
    }
    std::uint32_t written = 0;
    std::uint32_t at = 0;
    while (at < length_) {
        const std::uint32_t remaining = length_ - at;
        const std::uint32_t piece = std::min<std::uint32_t>(remaining, 3);
        // 4: starts or continues; 5, 6, 7: ends with one, two or three bytes.
        buffer[written++] = static_cast<std::uint8_t>(remaining > 3 ? 4 : 4 + piece);
        for (std::uint32_t i = 0; i < piece; ++i) {
            buffer[written++] = bytes_[at++];
        }
    }
    length = written;
}

void VNL_MIDIMessage::Free() {
    length_ = 0;
    inUse_ = false;
}
