#pragma once
// The constant tables of the product's hardware protocol: the control and display
// message rows, the command templates and the LED timecode's segment map.
//
// Templates carry placeholder bytes that the builders replace: F1, F2, F3, F4, F5,
// F8, F9, FA and FB (a value, a position, a length, a text, an index, a colour).

#include <array>
#include <cstdint>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlMessageInfo.h"
#include "VNL_MIDI_Drivers/core/base/protocol/DisplayMessageInfo.h"

// Rows of control2outgoingMessage, control2incomingMessage and
// display2outgoingMessage. Indexes outside the tables give an empty row.
const ControlMessageInfo& OutgoingControlRow(vnl::common::ControlGroup group,
                                             std::uint32_t control);
const ControlMessageInfo& IncomingControlRow(vnl::common::ControlGroup group,
                                             std::uint32_t control);
const DisplayMessageInfo& OutgoingDisplayRow(vnl::common::DisplayGroup displayGroup,
                                             std::uint32_t display);

// Segment pattern of the LED timecode for a character of 20 to 5F; characters
// above count as 5F, characters below show nothing.
std::uint8_t LEDPatternForCharacter(std::uint8_t character);

inline constexpr std::uint8_t kMainUnitByte = vnl::common::Byte(vnl::common::UnitId::MainUnit);
inline constexpr std::uint8_t kStandaloneStripByte =
    vnl::common::Byte(vnl::common::UnitId::StandaloneChannelStrip);
inline constexpr std::uint8_t kTesselKyByte = vnl::common::Byte(vnl::common::UnitId::TesselKy);

inline constexpr std::array<std::uint8_t, 4> timecodeSysexHeader{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnitByte, 0x49};
inline constexpr std::array<std::uint8_t, 8> TesselKy_Set_Screen_Def_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, kTesselKyByte, 0x04, 0xF8, 0x01, 0xF9, 0xF7};
inline constexpr std::array<std::uint8_t, 8> Tessel_KDW_SA_Set_Screen_Def_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, kStandaloneStripByte, 0x04, 0xF1, 0x01, 0xF3,
    0xF7};
inline constexpr std::array<std::uint8_t, 9> TesselKy_Set_Color_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, kTesselKyByte, 0x04, 0xF8, 0x00, 0xF4, 0xF5, 0xF7};
inline constexpr std::array<std::uint8_t, 7> TesselKy_LED_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, kTesselKyByte, 0x03, 0xF8, 0xF9, 0xF7};
inline constexpr std::array<std::uint8_t, 9> Tessel_KDW_SA_Set_Color_Command{
    0xF0, VNL_Driver_Constants::kManufacturerID, kStandaloneStripByte, 0x04, 0x00, 0x00, 0x00, 0x00,
    0xF7};
inline constexpr std::array<std::uint8_t, 8> KTR_Ferrule_Slave_trackball_a1_color_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnitByte, 0x55, 0x03, 0x0A, 0x00, 0xF7};
inline constexpr std::array<std::uint8_t, 8> KTR_Ferrule_Slave_trackball_b1_color_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnitByte, 0x55, 0x03, 0x0B, 0x00, 0xF7};
inline constexpr std::array<std::uint8_t, 8> KTR_Ferrule_Slave_trackball_1_brightness_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnitByte, 0x55, 0x04, 0x00, 0x00, 0xF7};
