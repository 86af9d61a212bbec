#pragma once
// Messages of the KDW2 unit: the KDW's controls plus an encoder with a push
// switch per strip.

#include <cstdint>

bool KDW2MessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                  std::uint32_t& group, std::uint32_t& control, std::int32_t& value,
                                  bool standalone);
