#pragma once
// Messages of the main unit: its switches, encoders, faders, jog and shuttle on
// MIDI channel 16, and its identity exchange.

#include <array>
#include <cstdint>

#include "VNLCommon/VNL_Driver_Constants.h"

inline constexpr std::array<std::uint8_t, 5> Kestrel_IDReq_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x03, 0xF7};

// Decodes one complete message of the main unit. False when it is not one of its
// control messages; out arguments may be written even then.
bool KestrelMsgToGroupControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                      std::uint32_t& group, std::uint32_t& control,
                                      std::int32_t& value);

// Channel-strip switch number d: mutes, solos, aux and select in blocks of 32.
void ChannelSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                    std::uint32_t& control);
// Miscellaneous switch number; false for 30, 31 and 62 upwards.
bool MiscSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                 std::uint32_t& control);
// Whether the miscellaneous switch takes lamp messages.
bool KestrelSwitchRespondsToMIDI(std::uint32_t number);

bool MessageIsKestrelIDRequest(const std::uint8_t* bytes, std::uint32_t length);
// The reply carries the firmware version and four further bytes.
bool MessageIsKestrelIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version,
                             std::array<std::uint8_t, 4>& further);
bool MessageIsKestrelShuttleReply(const std::uint8_t* bytes, std::uint32_t length,
                                  std::int32_t& value);
