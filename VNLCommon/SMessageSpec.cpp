/*
 * Implements the base record's four-byte little-endian field coding and the double-to-int32
 * conversion that records use for coordinates.
 */
#include "VNLCommon/SMessageSpec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vnl::common {

std::size_t SMessageSpec::SerializeField(std::uint32_t value, std::uint8_t* destination) {
    // The value is written low byte first: 0x01020304 becomes 04 03 02 01. The destination needs
    // room for four bytes.
    for (int shift = 0; shift < 32; shift += 8) {
        *destination++ = static_cast<std::uint8_t>(value >> shift);
    }
    return 4;
}

std::size_t SMessageSpec::DeserializeField(const std::uint8_t* source, std::uint32_t& value) {
    // Cleared first because the bytes are OR-ed in.
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<std::uint32_t>(*source++) << shift;
    }
    return 4;
}

std::int32_t TruncateTowardZero(double value) {
    // NaN cannot be compared or clamped meaningfully, so it maps to 0.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::lowest();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // Truncation comes before clamping, so -2.7 gives -2 and 3e9 gives 2147483647; the cast then
    // always receives an in-range value.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

}  // namespace vnl::common
