#pragma once
// Messages of the main unit: its switches, encoders, faders, jog and shuttle on
// MIDI channel 16, and its identity exchange.

#include <array>
#include <cstdint>
#include <optional>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

inline constexpr std::array<std::uint8_t, 5> Kestrel_IDReq_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(vnl::common::UnitId::MainUnit),
    0x03, 0xF7};
// Puts the main unit in host mode.
inline constexpr std::array<std::uint8_t, 9> Kestrel_SpecialMode1_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(vnl::common::UnitId::MainUnit),
    0x02, 0x01, 0x01, 0x00, 0x00, 0xF7};
// Asks for the shuttle's position; the driver sends it to check the connection.
inline constexpr std::array<std::uint8_t, 5> Kestrel_ShuttleReq_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(vnl::common::UnitId::MainUnit),
    0x08, 0xF7};

// Decodes one complete message of the main unit; none when it is not one of its
// control messages.
std::optional<ControlEvent> KestrelMsgToGroupControlAndValue(const std::uint8_t* bytes,
                                                             std::uint32_t length);

// Channel-strip switch number d: mutes, solos, aux and select in blocks of 32.
// The address alone: the value is the caller's.
ControlEvent ChannelSwitchToGroupAndControl(std::uint32_t number);
// Miscellaneous switch number; none for 30, 31 and 62 upwards.
std::optional<ControlEvent> MiscSwitchToGroupAndControl(std::uint32_t number);
// Whether the miscellaneous switch takes lamp messages.
bool KestrelSwitchRespondsToMIDI(std::uint32_t number);

bool MessageIsKestrelIDRequest(const std::uint8_t* bytes, std::uint32_t length);
// The reply carries the firmware version and four further bytes.
bool MessageIsKestrelIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version,
                             std::array<std::uint8_t, 4>& further);
bool MessageIsKestrelShuttleReply(const std::uint8_t* bytes, std::uint32_t length,
                                  std::int32_t& value);
