#pragma once
// Messages of the KDW2 unit: the KDW's controls plus an encoder with a push
// switch per strip.

#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

std::optional<ControlEvent> KDW2MessageToControlAndValue(const std::uint8_t* bytes,
                                                         std::uint32_t length, bool standalone);
