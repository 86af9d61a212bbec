#pragma once
// What the host-driven display tests share: a host's write to an emulated
// surface's LCD, the unit's answer to a host message handed over in a buffer
// of exactly its size (so that a read past its end shows under the address
// sanitizer), and a display action's text.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace vnl::action_tests {

// F0 00 00 66, the device byte, 12 (LCD), the offset, the characters, F7.
inline std::vector<std::uint8_t> HostLCD(std::uint8_t device, std::uint8_t offset,
                                         const std::string& characters) {
    std::vector<std::uint8_t> message{0xF0, 0x00, 0x00, 0x66, device, 0x12, offset};
    message.insert(message.end(), characters.begin(), characters.end());
    message.push_back(0xF7);
    return message;
}

// What the keyset's responders write for the unit.
inline std::vector<std::uint8_t> UnitAnswer(VNL_DriverKeyset& keyset,
                                            const std::vector<std::uint8_t>& host) {
    const auto exact = std::make_unique<std::uint8_t[]>(host.size());
    std::copy(host.begin(), host.end(), exact.get());
    std::uint8_t out[512];
    const std::uint32_t n = keyset.Unmapper().UnmapMessage(std::span(exact.get(), host.size()), out);
    return std::vector<std::uint8_t>(out, out + n);
}

inline std::string ShownText(VNL_DriverDisplayAction& action) {
    char text[256];
    return std::string(text, action.GetDisplayText(text, sizeof text));
}

}  // namespace vnl::action_tests
