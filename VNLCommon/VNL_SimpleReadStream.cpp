/*
 * Reads little-endian values, strings and UTF-16 units from a private copy of a payload, advancing
 * one position. Every reader first checks Remaining(), so a failed read leaves both the position
 * and the output untouched.
 */
#include "VNLCommon/VNL_SimpleReadStream.h"

#include <algorithm>

namespace vnl::common {

// Copies count bytes. A count of 0 gives a stream where every read of one byte or more fails.
VNL_SimpleReadStream::VNL_SimpleReadStream(const std::uint8_t* bytes, std::uint32_t count)
    : buffer_(bytes, bytes + count) {}

VNL_SimpleReadStream::VNL_SimpleReadStream(std::span<const std::uint8_t> bytes)
    : buffer_(bytes.begin(), bytes.end()) {}

bool VNL_SimpleReadStream::ReadByte(std::uint8_t& value) {
    if (Remaining() < 1) {
        return false;
    }
    value = buffer_[position_++];
    return true;
}

bool VNL_SimpleReadStream::ReadShort(std::uint16_t& value) {
    if (Remaining() < 2) {
        return false;
    }
    // Bytes 0x34,0x12 give 0x1234.
    value = static_cast<std::uint16_t>(buffer_[position_] | (buffer_[position_ + 1] << 8));
    position_ += 2;
    return true;
}

bool VNL_SimpleReadStream::ReadLong(std::uint32_t& value) {
    if (Remaining() < 4) {
        return false;
    }
    value = 0;
    // The shifts run 0, 8, 16 and 24, so bytes 01 02 03 04 give 0x04030201.
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<std::uint32_t>(buffer_[position_++]) << shift;
    }
    return true;
}

bool VNL_SimpleReadStream::ReadBytes(std::uint8_t* out, std::size_t count) {
    if (Remaining() < count) {
        return false;
    }
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    std::copy(first, first + static_cast<std::ptrdiff_t>(count), out);
    position_ += count;
    return true;
}

bool VNL_SimpleReadStream::Skip(std::size_t count) {
    if (Remaining() < count) {
        return false;
    }
    position_ += count;
    return true;
}

bool VNL_SimpleReadStream::ReadCString(std::string& text, std::size_t maxLength) {
    // The zero may lie at most maxLength bytes in. With maxLength 3 and 10 bytes remaining, the
    // window is 4 and at most 3 characters are returned.
    const std::size_t window = std::min(Remaining(), maxLength + 1);
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto end = std::find(first, first + static_cast<std::ptrdiff_t>(window), 0);
    // No zero inside the window means false, with the text and the position unchanged.
    if (end == first + static_cast<std::ptrdiff_t>(window)) {
        return false;
    }
    text.assign(first, end);
    // Skips the characters and the zero that ends them.
    position_ += text.size() + 1;
    return true;
}

bool VNL_SimpleReadStream::ReadUTF16(std::u16string& units, std::size_t count) {
    // Dividing the remainder avoids overflowing count*2. With 5 bytes left, 2 units fit and the
    // odd byte stays unread.
    if (Remaining() / 2 < count) {
        return false;
    }
    units.resize(count);
    for (char16_t& unit : units) {
        std::uint16_t value = 0;
        // Each call has two bytes available after the check above, so its result is not needed.
        ReadShort(value);
        unit = static_cast<char16_t>(value);
    }
    return true;
}

}  // namespace vnl::common
