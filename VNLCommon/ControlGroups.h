#pragma once
// The groups of the surface's control address. A control is addressed by its
// data group and its index inside the group; a display by its display group
// and index. The decoders produce these groups, the device message tables are
// indexed by them, the driver's layers hold their controls by them and the
// configuration application's layout maps its on-screen groups onto them.

#include <cstdint>

namespace vnl::common {

enum class ControlGroup : std::uint32_t {
    MKeys = 0,
    Transport = 1,  // controls 5 and 6 are the jog wheel and the shuttle ring
    WKeys = 2,
    LeftEncoders = 3,
    RightEncoders = 4,
    FKeys = 5,
    LeftPage = 6,
    Bank = 7,
    RightPage = 8,
    RKeys = 9,
    BKeys = 10,
    Trackballs = 11,
    TrackballRings = 12,
    Keypad = 13,
    Cursor = 14,
    Misc = 15,
    // Channel strips of the main unit and the KD, KDW and KDW2 units.
    Mutes = 16,
    Solos = 17,
    Aux = 18,
    Select = 19,
    FaderTouch = 20,
    Faders = 21,
    EncoderResets = 22,
    KDWLCDButtons = 23,
    // The 24-channel unit (TesselKy).
    KyLCDButtons = 24,
    KyBankButtons = 25,
    KyFButtons = 26,
    KyParameterButtons = 27,
    KyActionButtons = 28,
    KDW2Encoders = 29,
    KDW2EncoderSwitches = 30,
    // A message that was decoded but carries no control (a fader's first byte).
    None = 0xFFFFFFFF,
};

inline constexpr std::uint32_t kControlGroupCount = 31;

enum class DisplayGroup : std::uint32_t {
    MainLCD = 0,  // displays 0 and 1 are 40-character lines, 2 to 5 24-character lines
    Timecode = 1,
    KDWLCDButtons = 2,
    KyLines = 3,
    KyLCDButtons = 4,
};

inline constexpr std::uint32_t kDisplayGroupCount = 5;

// Every control group and display group holds at most this many entries.
inline constexpr std::uint32_t kMaxPerGroup = 240;

// A channel-strip unit shows eight strips; its groups hold eight controls per
// unit in view.
inline constexpr std::uint32_t kStripsPerUnit = 8;

// The 24-channel unit's banks address its banked groups: LCD button b of bank k
// is control k * 24 + b; parameter p of parameter bank f is control f * 5 + p;
// action a of that parameter is control f * 20 + p * 4 + a.
inline constexpr std::uint32_t kKyLCDButtonsPerBank = 24;
inline constexpr std::uint32_t kKyParametersPerBank = 5;
inline constexpr std::uint32_t kKyActionsPerParameter = 4;
inline constexpr std::uint32_t kKyActionsPerParameterBank =
    kKyParametersPerBank * kKyActionsPerParameter;

// The group's number in a control address, an archive or a message.
constexpr std::uint32_t Index(ControlGroup group) {
    return static_cast<std::uint32_t>(group);
}
constexpr std::uint32_t Index(DisplayGroup group) {
    return static_cast<std::uint32_t>(group);
}

}  // namespace vnl::common
