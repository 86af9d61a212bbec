/*
 * Builds a payload in a buffer whose capacity is fixed at construction, low byte first. Every
 * write checks Fits before touching the buffer, so a failed write leaves the buffer and position
 * as they were. Written() exposes the bytes so far.
 */
#include "VNLCommon/VNL_SimpleWriteStream.h"

#include <algorithm>

namespace vnl::common {

// The vector starts zero-filled at its full capacity and never grows.
VNL_SimpleWriteStream::VNL_SimpleWriteStream(std::uint32_t capacity) : buffer_(capacity) {}

bool VNL_SimpleWriteStream::WriteByte(std::uint8_t value) {
    if (!Fits(1)) {
        return false;
    }
    buffer_[position_++] = value;
    return true;
}

bool VNL_SimpleWriteStream::WriteShort(std::uint16_t value) {
    if (!Fits(2)) {
        return false;
    }
    // 0x1234 is written as 0x34 and then 0x12.
    buffer_[position_++] = static_cast<std::uint8_t>(value);
    buffer_[position_++] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

bool VNL_SimpleWriteStream::WriteLong(std::uint32_t value) {
    if (!Fits(4)) {
        return false;
    }
    for (int shift = 0; shift < 32; shift += 8) {
        buffer_[position_++] = static_cast<std::uint8_t>(value >> shift);
    }
    return true;
}

bool VNL_SimpleWriteStream::WriteBytes(std::span<const std::uint8_t> bytes) {
    if (!Fits(bytes.size())) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += bytes.size();
    return true;
}

bool VNL_SimpleWriteStream::WriteCString(std::string_view text) {
    // Checking the text and its zero together means a failure writes neither. After that check the
    // two inner writes cannot fail.
    if (!Fits(text.size() + 1)) {
        return false;
    }
    WriteBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return WriteByte(0);
}

bool VNL_SimpleWriteStream::WriteUTF16(std::u16string_view units) {
    // Compares against half the remaining space instead of doubling the count, so a huge count
    // cannot overflow. With 5 bytes left, 3 units fail.
    if (units.size() > (buffer_.size() - position_) / 2) {
        return false;
    }
    for (const char16_t unit : units) {
        // The check above leaves room for every unit, so each WriteShort succeeds.
        WriteShort(static_cast<std::uint16_t>(unit));
    }
    return true;
}

}  // namespace vnl::common
