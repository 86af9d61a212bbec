#pragma once
// Input from the connected unit, read with that unit's decoder: the main unit
// (with its trackball section) or the expansion unit run stand-alone.

#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"

// The 24-channel unit sends the same notes in every bank; the banks selected
// in the model say which control was meant.
struct TesselKyBanks {
    std::uint32_t bank = 0;
    std::uint32_t parameterBank = 0;
    std::uint32_t actionBank = 0;
};

// The control a framed message moved; none when it is no control message of
// the unit.
std::optional<ControlEvent> DecodeUnitInput(StandaloneMode unit, const std::uint8_t* bytes,
                                            std::uint32_t length, const TesselKyBanks& banks);

// The firmware version in an identity reply: the main unit's reply counts in
// every mode, an expansion unit's in its own.
std::optional<float> IdentityReplyVersion(StandaloneMode unit, const std::uint8_t* bytes,
                                          std::uint32_t length);
