/*
 * Writes big-endian values through a raw pointer without checking the destination's size.
 * StoreLong is two StoreShort calls, with the high half first, so it mirrors UFromBuffer::GetLong
 * byte for byte.
 */
#include "VNLCommon/UToBuffer.h"

#include <algorithm>

namespace vnl::common {

void UToBuffer::StoreByte(std::uint8_t value, std::uint8_t* destination) {
    destination[0] = value;
}

void UToBuffer::StoreShort(std::uint16_t value, std::uint8_t* destination) {
    // 0x1234 stores 0x12 and then 0x34. The casts keep only the low eight bits of each shift.
    destination[0] = static_cast<std::uint8_t>(value >> 8);
    destination[1] = static_cast<std::uint8_t>(value);
}

void UToBuffer::StoreLong(std::uint32_t value, std::uint8_t* destination) {
    // 0x12345678 becomes 12 34 56 78.
    StoreShort(static_cast<std::uint16_t>(value >> 16), destination);
    StoreShort(static_cast<std::uint16_t>(value), destination + 2);
}

std::size_t UToBuffer::StoreBytes(const std::uint8_t* source, std::size_t count,
                                  std::uint8_t* destination) {
    std::copy(source, source + count, destination);
    return count;
}

}  // namespace vnl::common
