/*
 * Reads big-endian values from a raw pointer with no bounds checks. GetLong is two GetShort calls,
 * with the high half first.
 */
#include "VNLCommon/UFromBuffer.h"

#include <algorithm>

namespace vnl::common {

std::uint8_t UFromBuffer::GetByte(const std::uint8_t* source) {
    return source[0];
}

std::uint16_t UFromBuffer::GetShort(const std::uint8_t* source) {
    // Bytes 0x12,0x34 give 0x1234. The shift works on int after promotion, so the high byte cannot
    // be lost before the cast.
    return static_cast<std::uint16_t>((source[0] << 8) | source[1]);
}

std::uint32_t UFromBuffer::GetLong(const std::uint8_t* source) {
    // Bytes 12 34 56 78 give 0x12345678.
    return (static_cast<std::uint32_t>(GetShort(source)) << 16) | GetShort(source + 2);
}

std::size_t UFromBuffer::GetBytes(const std::uint8_t* source, std::uint8_t* destination,
                                  std::size_t count) {
    // A count of 0 copies nothing and returns 0.
    std::copy(source, source + count, destination);
    return count;
}

}  // namespace vnl::common
