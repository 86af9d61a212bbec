#pragma once
// Readers of big-endian data (most significant byte first); the agent reads
// the driver's status answer with GetLong. The caller makes sure the bytes
// are there.

#include <cstddef>
#include <cstdint>

namespace vnl::common {

class UFromBuffer {
  public:
    static std::uint8_t GetByte(const std::uint8_t* source);
    static std::uint16_t GetShort(const std::uint8_t* source);
    static std::uint32_t GetLong(const std::uint8_t* source);
    // Copies count bytes; returns count.
    static std::size_t GetBytes(const std::uint8_t* source, std::uint8_t* destination,
                                std::size_t count);
};

}  // namespace vnl::common
