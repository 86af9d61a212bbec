/*
 * Copies a message into a caller's buffer, with one in-out parameter for the capacity and the size
 * written.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/DeviceMessage.h"

#include <algorithm>

bool CopyMessageToBuffer(const std::uint8_t* message, std::uint32_t messageLength,
                         std::uint8_t* buffer, std::uint32_t& length) {
    if (messageLength > length || buffer == nullptr) {
        length = 0;
        return false;
    }
    std::copy(message, message + messageLength, buffer);
    length = messageLength;
    return true;
}
