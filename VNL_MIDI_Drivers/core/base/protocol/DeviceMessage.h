#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// A short message for the unit, built before it is copied into a caller's buffer.
struct DeviceMessage {
    std::array<std::uint8_t, 16> bytes{};
    std::uint32_t length = 0;

    constexpr DeviceMessage() = default;
    constexpr DeviceMessage(std::initializer_list<std::uint8_t> init) {
        for (std::uint8_t byte : init) {
            bytes[length++] = byte;
        }
    }

    template <std::size_t N>
    static constexpr DeviceMessage FromTemplate(
        const std::array<std::uint8_t, N>& messageTemplate) {
        static_assert(N <= 16);
        DeviceMessage message;
        for (std::uint8_t byte : messageTemplate) {
            message.bytes[message.length++] = byte;
        }
        return message;
    }

    // Replaces every occurrence of a template's placeholder byte.
    constexpr void Fill(std::uint8_t placeholder, std::uint8_t value) {
        for (std::uint32_t i = 0; i < length; ++i) {
            if (bytes[i] == placeholder) {
                bytes[i] = value;
            }
        }
    }
};

// Copies the message when it fits the capacity passed in `length`; otherwise
// writes nothing and sets length 0.
bool CopyMessageToBuffer(const std::uint8_t* message, std::uint32_t messageLength,
                         std::uint8_t* buffer, std::uint32_t& length);

inline bool CopyMessageToBuffer(const DeviceMessage& message, std::uint8_t* buffer,
                                std::uint32_t& length) {
    return CopyMessageToBuffer(message.bytes.data(), message.length, buffer, length);
}
