#pragma once
// Messages of the earlier controller series' display unit. Its group numbers lie
// beyond the product's data groups.

#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

// Decodes one complete message. Its groups number the display unit's own
// controls (30 to 35), not the product's groups.
std::optional<ControlEvent> KTR_TundraMsgToGroupControlAndValue(const std::uint8_t* bytes,
                                                                std::uint32_t length);
bool KTR_TundraSwitchRespondsToMIDI(std::uint8_t status, std::uint8_t data);

// Screen- and line-definition messages (8 bytes). They return the message length,
// or 0 when the buffer's capacity is too small.
std::uint32_t KTR_Tundra_GetScreenDefMessage(std::uint32_t unit, std::uint32_t mode,
                                             std::uint8_t* buffer, std::uint32_t capacity);
std::uint32_t KTR_Tundra_GetLineDefMessage(std::uint32_t unit, std::uint32_t line,
                                           std::uint32_t mode, std::uint8_t* buffer,
                                           std::uint32_t capacity);
