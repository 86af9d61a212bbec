#pragma once
// Which hardware is connected: the main unit, or one expansion unit run
// stand-alone. The I/O processor keeps four flags; everything that depends on the
// mode reads it through StandaloneModeFromFlags so that all parts of the driver
// agree when more than one flag is set.

#include <cstdint>

enum class StandaloneMode : std::uint8_t {
    None,  // the main unit
    KD,
    KDW,
    KDW2,
    Ky,  // TesselKy
};

// The units with LCD buttons, which acknowledge screen data.
constexpr bool IsKDWFamily(StandaloneMode mode) {
    return mode == StandaloneMode::KDW || mode == StandaloneMode::KDW2;
}

// The channel-strip units, which put strip n on MIDI channel n + 1.
constexpr bool IsChannelStripMode(StandaloneMode mode) {
    return mode == StandaloneMode::KD || IsKDWFamily(mode);
}

// The first set flag in the order KD, KDW, KDW2, Ky wins.
constexpr StandaloneMode StandaloneModeFromFlags(bool kd, bool kdw, bool kdw2, bool ky) {
    if (kd) {
        return StandaloneMode::KD;
    }
    if (kdw) {
        return StandaloneMode::KDW;
    }
    if (kdw2) {
        return StandaloneMode::KDW2;
    }
    if (ky) {
        return StandaloneMode::Ky;
    }
    return StandaloneMode::None;
}
