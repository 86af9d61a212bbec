#pragma once
// Messages of the KD channel-strip unit run stand-alone: one MIDI channel per
// strip, a fader as a high and a low byte.

#include <cstdint>

// Decodes one complete message. A fader's high byte is kept (per channel, for the
// life of the plug-in) and reported with group kNoControlGroup; its low byte then
// gives group 21 with a value from 0 to 255.
bool KDSAMessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                  std::uint32_t& group, std::uint32_t& control,
                                  std::int32_t& value);

bool MessageIsKDSAIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version);
