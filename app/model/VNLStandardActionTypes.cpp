/*
 * Builds model actions from type codes in two ways. createActionFromArchive reads the code from an
 * archive dictionary and looks it up in readerFor, whose table pairs each readable code with a
 * function that constructs that class from the archive; hasClassForType asks the same table.
 * createActionWithType makes a fresh default action instead: MIDI and special codes go to helpers
 * that build them in the given mode, emulation codes go to the control's layer, and every other
 * code is tried against the plain display helper. The table and the helpers are separate lists, so
 * a code added to one is not known to the others.
 */
#include "app/model/VNLStandardActionTypes.h"

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLBuiltInLCDDisplayAction.h"
#include "app/model/VNLBuiltInTimecodeDisplayAction.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLEncoderMIDIAction.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMouseAction.h"
#include "app/model/VNLMultipleKeySequenceAction.h"
#include "app/model/VNLSpecialAction.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

// Instantiated once per action class so that each case of readerFor can return a plain function
// pointer; every class named there needs a constructor taking the archive and the control.
template <typename Action>
std::unique_ptr<VNLAction> read(const VNLArchiveReader& archive, VNLControl* control) {
    return std::make_unique<Action>(archive, control);
}

using Reader = std::unique_ptr<VNLAction> (*)(const VNLArchiveReader&, VNLControl*);

// The one table of readable codes: hasClassForType and createActionFromArchive both depend on it,
// so a new action class becomes readable only once it has a case here.
Reader readerFor(std::int64_t type) {
    switch (type) {
        case ActionType::ButtonBuiltIn:
            return read<VNLButtonBuiltInAction>;
        case ActionType::ButtonKeySequence:
            return read<VNLButtonKeySequenceAction>;
        case ActionType::ButtonMouse:
            return read<VNLButtonMouseAction>;
        case ActionType::ButtonMIDI:
            return read<VNLButtonMIDIAction>;
        case ActionType::ButtonSpecial:
            return read<VNLButtonSpecialAction>;
        case ActionType::ButtonEmulation:
            return read<VNLButtonEmulationAction>;
        case ActionType::EncoderBuiltIn:
            return read<VNLEncoderBuiltInAction>;
        case ActionType::EncoderKeySequence:
            return read<VNLEncoderKeySequenceAction>;
        case ActionType::EncoderMouse:
            return read<VNLEncoderMouseAction>;
        case ActionType::EncoderMIDI:
            return read<VNLEncoderMIDIAction>;
        case ActionType::EncoderSpecial:
            return read<VNLEncoderSpecialAction>;
        case ActionType::EncoderEmulation:
            return read<VNLEncoderEmulationAction>;
        case ActionType::FourWayBuiltIn:
            return read<VNL4WayBuiltInAction>;
        case ActionType::FourWayKeySequence:
            return read<VNL4WayKeySequenceAction>;
        case ActionType::FourWayMouse:
            return read<VNL4WayMouseAction>;
        case ActionType::FourWayMIDI:
            return read<VNL4WayMIDIAction>;
        case ActionType::FourWaySpecial:
            return read<VNLSpecial4WayAction>;
        case ActionType::ShuttleBuiltIn:
            return read<VNLShuttleBuiltInAction>;
        case ActionType::ShuttleKeySequence:
            return read<VNLShuttleKeySequenceAction>;
        case ActionType::ShuttleMouse:
            return read<VNLShuttleMouseAction>;
        case ActionType::ShuttleMIDI:
            return read<VNLShuttleMIDIAction>;
        case ActionType::ShuttleSpecial:
            return read<VNLShuttleSpecialAction>;
        case ActionType::JogBuiltIn:
            return read<VNLJogBuiltInAction>;
        case ActionType::JogKeySequence:
            return read<VNLJogKeySequenceAction>;
        case ActionType::JogMouse:
            return read<VNLJogMouseAction>;
        case ActionType::JogMIDI:
            return read<VNLJogMIDIAction>;
        case ActionType::JogSpecial:
            return read<VNLSpecialJogAction>;
        case ActionType::JogEmulation:
            return read<VNLJogEmulationAction>;
        case ActionType::FaderEmulation:
            return read<VNLFaderEmulationAction>;
        case ActionType::LCDDisplayText:
            return read<VNLLCDDisplayTextAction>;
        case ActionType::LCDDisplayEncoderName:
            return read<VNLLCDDisplayEncoderNameAction>;
        case ActionType::LCDDisplayEmulation:
            return read<VNLLCDDisplayEmulationAction>;
        case ActionType::LCDDisplayButtonName:
            return read<VNLLCDDisplayButtonNameAction>;
        case ActionType::BuiltInLCDDisplay:
            return read<VNLBuiltInLCDDisplayAction>;
        case ActionType::TimecodeDisplayEmulation:
            return read<VNLTimecodeDisplayEmulationAction>;
        case ActionType::BuiltInTimecodeDisplay:
            return read<VNLBuiltInTimecodeDisplayAction>;
        case ActionType::HiResLCDButtonDisplayText:
            return read<TesselHiResLCDButtonDisplayTextAction>;
        case ActionType::LCDButtonDisplayIcon:
            return read<TesselLCDButtonDisplayIconAction>;
        case ActionType::ButtonDisplayMidiEmulation:
            return read<TesselButtonDisplayMidiEmulationAction>;
        case ActionType::LanternTesselKyLCDDisplayButtonName:
            return read<VNLLanternTesselKyLCDDisplayButtonNameAction>;
        // Unlisted codes, the two placeholder codes among them, have no reader, and callers take
        // nullptr as no action.
        default:
            return nullptr;
    }
}

// Codes of the no-action and no-display placeholders; createActionFromArchive uses this to keep
// them out of its log, since for them giving no action is the normal outcome.
bool isPlaceholder(std::int64_t type) {
    return type == ActionType::NullAction || type == ActionType::NullDisplayAction;
}

std::unique_ptr<VNLAction> midiAction(std::int64_t type, std::uint32_t mode, VNLControl* control) {
    // An empty byte span passed as every MIDI data argument, so each default MIDI action starts
    // with no message bytes; the four-way kind takes two of them.
    const std::span<const std::uint8_t> none;
    switch (type) {
        case ActionType::ButtonMIDI:
            return std::make_unique<VNLButtonMIDIAction>(mode, none, control);
        case ActionType::EncoderMIDI:
            return std::make_unique<VNLEncoderMIDIAction>(mode, none, control);
        case ActionType::FourWayMIDI:
            return std::make_unique<VNL4WayMIDIAction>(mode, none, none, control);
        case ActionType::ShuttleMIDI:
            return std::make_unique<VNLShuttleMIDIAction>(mode, none, control);
        case ActionType::JogMIDI:
            return std::make_unique<VNLJogMIDIAction>(mode, none, control);
        default:
            return nullptr;
    }
}

// The default special action of each special code, carrying the given mode unchanged; any other
// code gives nullptr.
std::unique_ptr<VNLAction> specialAction(std::int64_t type, std::int64_t mode,
                                         VNLControl* control) {
    switch (type) {
        case ActionType::ButtonSpecial:
            return std::make_unique<VNLButtonSpecialAction>(control, mode);
        case ActionType::EncoderSpecial:
            return std::make_unique<VNLEncoderSpecialAction>(control, mode);
        case ActionType::FourWaySpecial:
            return std::make_unique<VNLSpecial4WayAction>(control, mode);
        case ActionType::ShuttleSpecial:
            return std::make_unique<VNLShuttleSpecialAction>(control, mode);
        case ActionType::JogSpecial:
            return std::make_unique<VNLSpecialJogAction>(control, mode);
        default:
            return nullptr;
    }
}

// Display actions that need only their control; every code outside these seven, key sequence,
// mouse, built-in control and the other display codes among them, gives nullptr.
std::unique_ptr<VNLAction> plainDisplayAction(std::int64_t type, VNLControl* control) {
    switch (type) {
        case ActionType::LCDDisplayButtonName:
            return std::make_unique<VNLLCDDisplayButtonNameAction>(control);
        case ActionType::BuiltInLCDDisplay:
            return std::make_unique<VNLBuiltInLCDDisplayAction>(control);
        case ActionType::BuiltInTimecodeDisplay:
            return std::make_unique<VNLBuiltInTimecodeDisplayAction>(control);
        case ActionType::HiResLCDButtonDisplayText:
            return std::make_unique<TesselHiResLCDButtonDisplayTextAction>(control);
        case ActionType::LCDButtonDisplayIcon:
            return std::make_unique<TesselLCDButtonDisplayIconAction>(control);
        case ActionType::ButtonDisplayMidiEmulation:
            return std::make_unique<TesselButtonDisplayMidiEmulationAction>(control);
        case ActionType::LanternTesselKyLCDDisplayButtonName:
            return std::make_unique<VNLLanternTesselKyLCDDisplayButtonNameAction>(control);
        default:
            return nullptr;
    }
}

}  // namespace

// True exactly when createActionFromArchive would find a class for the code; the placeholders
// count as having none.
bool VNLStandardActionTypes::hasClassForType(std::int64_t type) {
    return readerFor(type) != nullptr;
}

std::unique_ptr<VNLAction> VNLStandardActionTypes::createActionFromArchive(
    const VNLArchiveReader& archive, VNLControl* control) {
    // A missing or mistyped code becomes 0 and then goes through the same table lookup as any
    // other value.
    const std::int64_t type =
        archive.int64(VNL_Key_ActionType, VNLArchiveReader::Need::Required).value_or(0);
    if (Reader reader = readerFor(type))
        return reader(archive, control);
    // Only codes that are neither readable nor placeholders are logged, and through a limited log,
    // so a keyset full of unreadable actions does not flood it.
    if (!isPlaceholder(type)) {
        VNL_LOG_LIMITED(
            LOG_INFO, "keyset archive: action type %lld has no class; the control keeps no action",
            static_cast<long long>(type));
    }
    // Placeholders and unknown codes alike give nullptr, and the control then keeps no action.
    return nullptr;
}

std::unique_ptr<VNLAction> VNLStandardActionTypes::createActionWithType(std::int64_t type,
                                                                        std::int64_t mode,
                                                                        VNLControl* control) {
    switch (type) {
        case ActionType::ButtonMIDI:
        case ActionType::EncoderMIDI:
        case ActionType::FourWayMIDI:
        case ActionType::ShuttleMIDI:
        case ActionType::JogMIDI:
            // The mode is converted to std::uint32_t before it reaches the MIDI constructors, so a
            // negative mode such as -1 arrives as 4294967295.
            return midiAction(type, static_cast<std::uint32_t>(mode), control);
        case ActionType::ButtonSpecial:
        case ActionType::EncoderSpecial:
        case ActionType::FourWaySpecial:
        case ActionType::ShuttleSpecial:
        case ActionType::JogSpecial:
            return specialAction(type, mode, control);
        case ActionType::ButtonEmulation:
        case ActionType::EncoderEmulation:
        case ActionType::JogEmulation:
        case ActionType::FaderEmulation:
            // Emulation actions come from the control's layer and ignore mode; without a control
            // or a layer there is no default. TimecodeDisplayEmulation is not in this group and
            // falls to the display helper, which gives it nullptr.
            if (!control || !control->layer())
                return nullptr;
            return control->layer()->createEmulatedActionForControl(*control);
        default:
            // Of the remaining codes only the seven plain display codes produce an action.
            return plainDisplayAction(type, control);
    }
}

}  // namespace vnl::app
