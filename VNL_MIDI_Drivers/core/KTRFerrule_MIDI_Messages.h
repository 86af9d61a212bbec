#pragma once
// Messages of the main unit's trackball section: page, R and B keys, encoder
// resets, the left encoders, the trackballs and their rings.

#include <cstdint>
#include <span>

// Decodes one complete message of the trackball section. The axis is written only
// for encoders; callers start it at 0. Peripheral status 1 means the section is
// master (status byte 80); the product passes 2 (status byte B6).
bool KTRFerruleMsgToGroupControlValueAndAxis(const std::uint8_t* bytes, std::uint32_t length,
                                             std::uint32_t& group, std::uint32_t& control,
                                             std::int32_t& value, std::uint32_t& axis,
                                             std::uint32_t peripheralStatus);

bool FerruleSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                    std::uint32_t& control);
bool FerruleEncoderToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                     std::uint32_t& control, std::uint32_t& axis);
std::uint8_t FerruleStatusByteForStatus(std::uint32_t peripheralStatus);

// Templates of the trackball section's lamp and brightness messages, in the form
// the section takes as master (status 1) or as slave of the main unit.
std::span<const std::uint8_t> FerruleTrackballBrightnessMessageForStatus(
    std::uint32_t peripheralStatus);
std::span<const std::uint8_t> FerruleTrackballA1ColorMessageForStatus(
    std::uint32_t peripheralStatus);
std::span<const std::uint8_t> FerruleTrackballB1ColorMessageForStatus(
    std::uint32_t peripheralStatus);

// Where a lamp message of the trackball section keeps its parts.
struct FerruleLEDMessageComponents {
    std::uint32_t length;
    std::uint32_t commandPosition;
    std::uint32_t lampPosition;
    std::uint32_t statePosition;
};
FerruleLEDMessageComponents FerruleLEDMessageComponentsForStatus(std::uint32_t peripheralStatus);
