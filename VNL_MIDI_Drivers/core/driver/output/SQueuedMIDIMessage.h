#pragma once
// One message held back from an expansion unit that has not yet acknowledged
// the previous screen data.

#include <array>
#include <cstdint>

struct SQueuedMIDIMessage {
    static constexpr std::uint32_t kCapacity = 1024;

    std::uint32_t length = 0;
    std::array<std::uint8_t, kCapacity> bytes{};
};
