#pragma once
// The one table of action type codes and editor tab identifiers, shared by the
// model, the inspector and (through the archive) the driver.
//
// A control action's code is the control kind shifted left by 8 or-ed with the
// action kind; display functions have codes 0x10xxyy. The low 8 bits are the
// action's kind in the copy rules (6: control emulation, 3: display emulation).

#include <cstdint>
#include <string_view>

namespace vnl::app {

namespace ActionKind {
inline constexpr std::int64_t BuiltIn = 1;
inline constexpr std::int64_t KeySequence = 2;
inline constexpr std::int64_t Mouse = 3;
inline constexpr std::int64_t MIDI = 4;
inline constexpr std::int64_t Special = 5;
inline constexpr std::int64_t Emulation = 6;
inline constexpr std::int64_t DisplayEmulation = 3;
}  // namespace ActionKind

namespace ActionType {
inline constexpr std::int64_t None = 0;
inline constexpr std::int64_t GenericMouse = 3;
inline constexpr std::int64_t GenericMIDI = 4;
// Sent to the driver in place of a deleted control action / display function.
inline constexpr std::int64_t NullAction = 7;
inline constexpr std::int64_t NullDisplayAction = 9;

inline constexpr std::int64_t ButtonBuiltIn = 0x101;
inline constexpr std::int64_t ButtonKeySequence = 0x102;
inline constexpr std::int64_t ButtonMouse = 0x103;
inline constexpr std::int64_t ButtonMIDI = 0x104;
inline constexpr std::int64_t ButtonSpecial = 0x105;
inline constexpr std::int64_t ButtonEmulation = 0x106;
inline constexpr std::int64_t EncoderBuiltIn = 0x201;
inline constexpr std::int64_t EncoderKeySequence = 0x202;
inline constexpr std::int64_t EncoderMouse = 0x203;
inline constexpr std::int64_t EncoderMIDI = 0x204;
inline constexpr std::int64_t EncoderSpecial = 0x205;
inline constexpr std::int64_t EncoderEmulation = 0x206;
inline constexpr std::int64_t FourWayBuiltIn = 0x301;
inline constexpr std::int64_t FourWayKeySequence = 0x302;
inline constexpr std::int64_t FourWayMouse = 0x303;
inline constexpr std::int64_t FourWayMIDI = 0x304;
inline constexpr std::int64_t FourWaySpecial = 0x305;
inline constexpr std::int64_t FourWayEmulation = 0x306;  // no class: four-ways don't emulate
inline constexpr std::int64_t ShuttleBuiltIn = 0x401;
inline constexpr std::int64_t ShuttleKeySequence = 0x402;
inline constexpr std::int64_t ShuttleMouse = 0x403;
inline constexpr std::int64_t ShuttleMIDI = 0x404;
inline constexpr std::int64_t ShuttleSpecial = 0x405;
inline constexpr std::int64_t ShuttleEmulation = 0x406;  // no class: shuttles don't emulate
inline constexpr std::int64_t JogBuiltIn = 0x501;
inline constexpr std::int64_t JogKeySequence = 0x502;
inline constexpr std::int64_t JogMouse = 0x503;
inline constexpr std::int64_t JogMIDI = 0x504;
inline constexpr std::int64_t JogSpecial = 0x505;
inline constexpr std::int64_t JogEmulation = 0x506;
inline constexpr std::int64_t FaderEmulation = 0x606;

inline constexpr std::int64_t LCDDisplayText = 0x100001;
inline constexpr std::int64_t LCDDisplayEncoderName = 0x100002;
inline constexpr std::int64_t LCDDisplayEmulation = 0x100003;
inline constexpr std::int64_t LCDDisplayButtonName = 0x100006;
inline constexpr std::int64_t BuiltInLCDDisplay = 0x100008;
inline constexpr std::int64_t TimecodeDisplayEmulation = 0x100203;
inline constexpr std::int64_t BuiltInTimecodeDisplay = 0x100208;
inline constexpr std::int64_t LCDButtonDisplayText = 0x100401;
inline constexpr std::int64_t HiResLCDButtonDisplayText = 0x100701;
inline constexpr std::int64_t LCDButtonDisplayIcon = 0x100707;
inline constexpr std::int64_t ButtonDisplayMidiEmulation = 0x10070A;
inline constexpr std::int64_t LanternTesselKyLCDDisplayButtonName = 0x101100;
}  // namespace ActionType

// Identifiers of the inspector's tab views, one per action kind.
namespace EditorTab {
inline constexpr std::string_view BuiltIn = "BILT";
inline constexpr std::string_view KeySequence = "KEYS";
inline constexpr std::string_view Mouse = "MOUS";
inline constexpr std::string_view MIDI = "MIDI";
inline constexpr std::string_view Special = "SPEC";
inline constexpr std::string_view Emulation = "EMUL";
inline constexpr std::string_view Text = "TEXT";
inline constexpr std::string_view EncoderNames = "ENAM";
inline constexpr std::string_view ButtonNames = "BNAM";
inline constexpr std::string_view Icon = "ICON";
inline constexpr std::string_view MidiOrEmulation = "MDEM";
}  // namespace EditorTab

}  // namespace vnl::app
