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

// The unit's name in log lines.
constexpr const char* UnitName(StandaloneMode mode) {
    switch (mode) {
        case StandaloneMode::None:
            return "Tessel main unit";
        case StandaloneMode::KD:
            return "KD channel-strip unit";
        case StandaloneMode::KDW:
            return "KDW LCD-button unit";
        case StandaloneMode::KDW2:
            return "KDW2 encoder unit";
        case StandaloneMode::Ky:
            return "TesselKy 24-channel unit";
    }
    return "unit";
}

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
