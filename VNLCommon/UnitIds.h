#pragma once
// The unit byte of the surface's system-exclusive messages: F0, the
// manufacturer byte, then this byte, which says whose command set the rest of
// the message belongs to.

#include <cstdint>

namespace vnl::common {

enum class UnitId : std::uint8_t {
    // The main unit, with the expansion units and the trackball section
    // attached to it.
    MainUnit = 0x25,
    // A KD, KDW or KDW2 channel-strip unit run stand-alone.
    StandaloneChannelStrip = 0x26,
    // The trackball section when it is master of itself.
    TrackballSection = 0x28,
    // The 24-channel unit (TesselKy).
    TesselKy = 0x2D,
};

constexpr std::uint8_t Byte(UnitId unit) {
    return static_cast<std::uint8_t>(unit);
}

}  // namespace vnl::common
