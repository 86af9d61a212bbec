/*
 * Maps the archive code of an action dictionary to a newly made action of the matching class. Code
 * 0x101 is decided by its Mode before the table is read. Every other code is looked up in
 * kFrameworkTable by a linear scan in which the first row with that code wins. An unknown, missing
 * or negative code gives no action, and the caller owns whatever is returned. The product factory
 * overrides CreateActionFromArchive and calls this one for codes its own rules leave alone.
 */
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"

#include <array>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/PlaceholderAction.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_Driver4WayBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverEncoderBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverShuttleBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDControlNameDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDEmulationDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDEncoderNameDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDTextDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverTimecodeEmulationDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverButtonEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEncoderEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverFaderEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverJogEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_Driver4WayKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverButtonKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverEncoderKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverJogKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverShuttleKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_Driver4WayMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_Driver8BitFaderMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverButtonMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverEncoderMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverJogMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverShuttleMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver4WayMouseAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverButtonMouseAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverEncoderMouseAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverJogMouseAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverShuttleMouseAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_Driver4WaySpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverButtonSpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverEncoderSpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverJogSpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverShuttleSpecialAction.h"
#include "platform/plist/Value.h"

namespace {

using Control = PlaceholderAction;
// The creator of a class that is built.
template <class Action>
constexpr VNL_DriverStandardActions::Creator Create = &VNL_DriverStandardActions::Create<Action>;

// One row of kFrameworkTable; create is never null here, so a matched row yields a new action.
struct Entry {
    std::uint32_t code;
    VNL_DriverStandardActions::Creator create;
};

// Archive code -> the class it makes (named beside each row) and the type that
// class reports. Code 0x101 is not here: it depends on "Mode".
constexpr std::array kFrameworkTable{
    Entry{0x102, Create<VNL_DriverButtonKeySequenceAction>},
    Entry{0x103, Create<VNL_DriverButtonMouseAction>},
    Entry{0x104, Create<VNL_DriverButtonMIDIAction>},
    Entry{0x105, Create<VNL_DriverButtonSpecialAction>},
    Entry{0x106, Create<VNL_DriverButtonEmulationAction>},
    Entry{0x201, Create<VNL_DriverEncoderBuiltInProceduralAction>},
    Entry{0x202, Create<VNL_DriverEncoderKeySequenceAction>},
    Entry{0x203, Create<VNL_DriverEncoderMouseAction>},
    Entry{0x204, Create<VNL_DriverEncoderMIDIAction>},
    Entry{0x205, Create<VNL_DriverEncoderSpecialAction>},
    Entry{0x206, Create<VNL_DriverEncoderEmulationAction>},
    Entry{0x301, Create<VNL_Driver4WayBuiltInProceduralAction>},
    Entry{0x302, Create<VNL_Driver4WayKeySequenceAction>},
    Entry{0x303, Create<VNL_Driver4WayMouseAction>},
    Entry{0x304, Create<VNL_Driver4WayMIDIAction>},
    Entry{0x305, Create<VNL_Driver4WaySpecialAction>},
    Entry{0x401, Create<VNL_DriverShuttleBuiltInProceduralAction>},
    Entry{0x402, Create<VNL_DriverShuttleKeySequenceAction>},
    Entry{0x403, Create<VNL_DriverShuttleMouseAction>},
    Entry{0x404, Create<VNL_DriverShuttleMIDIAction>},
    Entry{0x405, Create<VNL_DriverShuttleSpecialAction>},
    // The jog wheel's built-in commands are the ring's procedures (the Pro
    // Tools keypad jog among them).
    Entry{0x501, Create<VNL_DriverShuttleBuiltInProceduralAction>},
    Entry{0x502, Create<VNL_DriverJogKeySequenceAction>},
    Entry{0x503, Create<VNL_DriverJogMouseAction>},
    Entry{0x504, Create<VNL_DriverJogMIDIAction>},
    Entry{0x505, Create<VNL_DriverJogSpecialAction>},
    Entry{0x506, Create<VNL_DriverJogEmulationAction>},
    Entry{0x606, Create<VNL_DriverFaderEmulationAction>},
    Entry{0x609, Create<VNL_Driver8BitFaderMIDIAction>},
    Entry{0x100001, Create<VNL_DriverLCDTextDisplayAction>},
    Entry{0x100002, Create<VNL_DriverLCDEncoderNameDisplayAction>},
    // Button names on an LCD line, as the application stores them: the same
    // run of named controls.
    Entry{0x100006, Create<VNL_DriverLCDControlNameDisplayAction>},
    Entry{0x100003, Create<VNL_DriverLCDEmulationDisplayAction>},
    Entry{0x100008, Create<VNL_DriverBuiltInLCDDisplayAction>},
    Entry{0x100203, Create<VNL_DriverTimecodeEmulationDisplayAction>},
    Entry{0x100208, Create<VNL_DriverBuiltInTimecodeDisplayAction>},
};

// The archive code of a built-in command, whose class depends on its Mode.
constexpr std::uint32_t kBuiltInCommand = 0x101;

}  // namespace

// Virtual, so a product factory held as this base is destroyed completely.
VNL_DriverStandardActions::~VNL_DriverStandardActions() = default;

// For example, code 0x204 creates a VNL_DriverEncoderMIDIAction, which reports 0x204 as its own
// type.
std::unique_ptr<VNL_DriverAction> VNL_DriverStandardActions::CreateActionFromArchive(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl) {
    // A missing type, or one that is not a 32-bit integer, stops here with no action.
    const auto code = ArchiveActionType(dictionary);
    if (!code) {
        return nullptr;
    }
    // 0x101 is the one code the table omits, and it is tested first so that its Mode decides.
    if (*code == kBuiltInCommand) {
        // A built-in command that is a plain keystroke (mode 0) plays like a
        // button key sequence; procedures are the product's.
        if (BuiltInCommandMode(dictionary) == 0) {
            // The built-in command's own dictionary is handed on unchanged to the key sequence
            // class.
            return Create<VNL_DriverButtonKeySequenceAction>(dictionary, owningControl);
        }
        // Reached for any Mode other than 0, including a missing one, since an empty optional
        // compares unequal to 0.
        return nullptr;
    }
    // A linear scan, so the rows need not be sorted, and the first row with the code wins.
    for (const auto& entry : kFrameworkTable) {
        if (entry.code == *code) {
            // Each creator calls make_unique on its class with the dictionary and the owning
            // control, so the new action is bound to that control from the start.
            return entry.create(dictionary, owningControl);
        }
    }
    return nullptr;
}

// The stored value is read as a signed 32-bit integer and reinterpreted: -1 becomes 0xFFFFFFFF,
// which no table lists, so such a dictionary gets no action.
std::optional<std::uint32_t> VNL_DriverStandardActions::ArchiveActionType(
    const vnl::plist::Dict& dictionary) {
    // Read as int32, so a missing key and a non-integer value both come back empty.
    const auto code = dictionary.int32(vnl::common::VNL_Key_ActionType);
    if (!code) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*code);
}

// Returned as stored, with no range check; callers compare it with 0 or 1.
std::optional<std::int32_t> VNL_DriverStandardActions::BuiltInCommandMode(
    const vnl::plist::Dict& dictionary) {
    return dictionary.int32(vnl::common::VNL_Key_BuiltInCommandMode);
}
