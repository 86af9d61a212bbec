#pragma once
// Spelling out expected wire bytes in tests: pieces joined, text as bytes,
// 32-bit numbers little-endian (or big-endian, for the few exchanges in that
// order).

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vnl::test_support {

using ByteString = std::vector<std::uint8_t>;

inline ByteString Concat(std::initializer_list<ByteString> parts) {
    ByteString all;
    for (const ByteString& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline ByteString Text(std::string_view text) {
    return ByteString(text.begin(), text.end());
}

inline ByteString LittleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

inline ByteString BigEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace vnl::test_support
