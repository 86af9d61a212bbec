#pragma once
// Writers of big-endian data (most significant byte first), for the few
// exchanges that use that order: the driver's answer to the agent's status
// request. The message records are little-endian and never use these.

#include <cstddef>
#include <cstdint>

namespace vnl::common {

class UToBuffer {
  public:
    static void StoreByte(std::uint8_t value, std::uint8_t* destination);
    static void StoreShort(std::uint16_t value, std::uint8_t* destination);
    static void StoreLong(std::uint32_t value, std::uint8_t* destination);
    // Copies count bytes; returns count.
    static std::size_t StoreBytes(const std::uint8_t* source, std::size_t count,
                                  std::uint8_t* destination);
};

}  // namespace vnl::common
