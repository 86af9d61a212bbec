#pragma once
// Messages of the main unit's trackball section: page, R and B keys, encoder
// resets, the left encoders, the trackballs and their rings.

#include <cstdint>
#include <optional>
#include <span>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

// Decodes one complete message of the trackball section. Only encoders have an
// axis other than 0. Peripheral status 1 means the section is master (status
// byte 80); the product passes 2 (status byte B6).
std::optional<ControlEvent> KTRFerruleMsgToGroupControlValueAndAxis(const std::uint8_t* bytes,
                                                                    std::uint32_t length,
                                                                    std::uint32_t peripheralStatus);

// The address of a switch or encoder number (the value is the caller's); none
// for a number without a control.
std::optional<ControlEvent> FerruleSwitchToGroupAndControl(std::uint32_t number);
std::optional<ControlEvent> FerruleEncoderToGroupAndControl(std::uint32_t number);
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
