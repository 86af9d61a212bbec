#pragma once
// Messages of the KD channel-strip unit run stand-alone: one MIDI channel per
// strip, a fader as a high and a low byte.

#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

// Decodes one complete message. A fader's high byte is kept (per channel, for the
// life of the plug-in) and reported with group None; its low byte then gives a
// fader with a value from 0 to 255.
std::optional<ControlEvent> KDSAMessageToControlAndValue(const std::uint8_t* bytes,
                                                         std::uint32_t length);

bool MessageIsKDSAIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version);
