#pragma once
// Messages of the KDW unit (channel strips with LCD buttons), stand-alone or
// attached to the main unit, and its LCD commands.

#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

// Stand-alone: its LCD buttons on controller 49, everything else as the KD unit.
// Attached: the main unit's channel 16 with the KDW's own numbering.
std::optional<ControlEvent> KDWSAMessageToControlAndValue(const std::uint8_t* bytes,
                                                          std::uint32_t length, bool standalone);

// The message of a control in a state as the KDW sends it while attached to
// the main unit (the inverse of the attached decoder). length: the buffer's
// capacity in, the message's length out (3, or 0 when nothing was written).
// Touch (group 20) is written but reported as false: the unit takes no touch
// feedback. Groups without an attached form, and controls whose number would
// not fit a data byte, give false and length 0.
bool ControlAndGroupToAttachedKDWMessage(vnl::common::ControlGroup group, std::uint32_t control,
                                         std::int32_t value, std::uint8_t* buffer,
                                         std::uint32_t& length);

// An LCD-button command (F0 MFR 26 04 stand-alone, F0 MFR 25 4F attached).
bool MessageIsKDWLCDCommand(const std::uint8_t* bytes, std::uint32_t length, bool standalone);
// An LCD-button command that carries screen data (byte 5 is 03); the unit
// acknowledges each one.
bool MessageIsKDWScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone);
