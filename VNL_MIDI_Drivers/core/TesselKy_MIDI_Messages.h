#pragma once
// Messages of the TesselKy (24-channel) unit: every button is a note off on
// channel 1 whose first data byte tells press from release.

#include <cstdint>

// Decodes one complete message. Bank offsets are the caller's. The stand-alone
// flag has no effect.
bool TesselKyMessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                      std::uint32_t& group, std::uint32_t& control,
                                      std::int32_t& value, bool standalone);

bool MessageIsTesselKyIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version);

// An LCD-button command (F0 MFR 2D 04); the stand-alone flag has no effect.
bool MessageIsKyLCDButtonDisplayCommand(const std::uint8_t* bytes, std::uint32_t length,
                                        bool standalone);
// Such a command carrying screen data (byte 5 is 03).
bool MessageIsKyScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone);
