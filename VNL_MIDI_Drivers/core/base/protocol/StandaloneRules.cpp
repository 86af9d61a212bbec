/*
 * Builds the messages of the expansion units run stand-alone. The channel-strip rules share one
 * control-change status per strip and chain KDW2 to KDW to KD, so a group that a unit does not
 * claim falls through to the simpler unit's rule. With a raw RuleValue the data bytes become the
 * template placeholders instead of numbers. The TesselKy messages are filled from its templates
 * and its note runs.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneRules.h"

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"

namespace {

using vnl::common::ControlGroup;

// Controllers of the channel-strip units run stand-alone.
constexpr std::uint8_t kFaderHighController = 0x07;
// Sits 0x20 above the fader's high controller, the MIDI pairing of a controller with its low byte.
constexpr std::uint8_t kFaderLowController = 0x27;
constexpr std::uint8_t kFirstSwitchController = 0x46;  // mutes; then solos, aux, select
constexpr std::uint8_t kTouchController = 0x4A;
constexpr std::uint8_t kLCDButtonController = 0x49;
constexpr std::uint8_t kEncoderSwitchController = 0x4B;
constexpr std::uint8_t kEncoderController = 0x4C;

bool IsStripSwitchGroup(ControlGroup group) {
    return group == ControlGroup::Mutes || group == ControlGroup::Solos ||
           group == ControlGroup::Aux || group == ControlGroup::Select;
}

std::uint8_t SwitchByte(RuleValue v) {
    if (v.raw) {
        return 0xF4;
    }
    // Any non-zero value is full on, 7F.
    return v.value != 0 ? 0x7F : 0x00;
}

std::uint8_t EncoderByte(RuleValue v) {
    // A negative step wraps into seven-bit two's complement: -1 becomes 7F.
    return v.raw ? 0xF1 : SevenBitData(v.value);
}

std::optional<DeviceMessage> KDRule(std::uint8_t status, ControlGroup group, RuleValue v,
                                    bool touchAnswer) {
    if (IsStripSwitchGroup(group)) {
        // The controller is 0x46 plus the group's distance from Mutes, so the four groups must
        // keep that order among the indices; Mutes gives 0x46 and the fourth, Select, 0x49.
        const auto controller = static_cast<std::uint8_t>(
            kFirstSwitchController +
            (vnl::common::Index(group) - vnl::common::Index(ControlGroup::Mutes)));
        return DeviceMessage{status, controller, SwitchByte(v)};
    }
    if (group == ControlGroup::FaderTouch) {
        if (!touchAnswer) {
            return std::nullopt;
        }
        return DeviceMessage{status, kTouchController, SwitchByte(v)};
    }
    if (group == ControlGroup::Faders) {  // 0 to 255: high seven bits, then the lowest bit as 40
        const auto fader = static_cast<std::uint32_t>(v.value);
        // Value 201 sends high 100 (0x64) and, being odd, low 0x40; a raw value sends FA and FB
        // instead.
        const std::uint8_t high = v.raw ? 0xFA : SevenBitData(fader / 2);
        const std::uint8_t low = v.raw ? 0xFB : ((fader % 2 != 0) ? 0x40 : 0x00);
        return DeviceMessage{status, kFaderHighController, high, status, kFaderLowController, low};
    }
    return std::nullopt;
}

std::optional<DeviceMessage> KDWRule(std::uint8_t status, ControlGroup group, RuleValue v,
                                     bool touchAnswer) {
    if (group == ControlGroup::KDWLCDButtons) {
        return DeviceMessage{status, kLCDButtonController, SwitchByte(v)};
    }
    return KDRule(status, group, v, touchAnswer);
}

std::optional<DeviceMessage> KDW2Rule(std::uint8_t status, ControlGroup group, RuleValue v,
                                      bool touchAnswer) {
    if (group == ControlGroup::KDW2Encoders) {
        return DeviceMessage{status, kEncoderController, EncoderByte(v)};
    }
    if (group == ControlGroup::KDW2EncoderSwitches) {
        return DeviceMessage{status, kEncoderSwitchController, SwitchByte(v)};
    }
    return KDWRule(status, group, v, touchAnswer);
}

}  // namespace

std::optional<DeviceMessage> ChannelStripRuleMessage(StandaloneMode mode, ControlGroup group,
                                                     std::uint32_t control, RuleValue value,
                                                     bool touchAnswer) {
    // Control-change status on channel strip + 1; control 3 gives B3, and controls wrap by
    // kStripsPerUnit.
    const auto status = static_cast<std::uint8_t>(0xB0 + control % vnl::common::kStripsPerUnit);
    switch (mode) {
        case StandaloneMode::KD:
            return KDRule(status, group, value, touchAnswer);
        case StandaloneMode::KDW:
            return KDWRule(status, group, value, touchAnswer);
        case StandaloneMode::KDW2:
            return KDW2Rule(status, group, value, touchAnswer);
        // The main unit and the TesselKy have no channel-strip messages.
        default:
            return std::nullopt;
    }
}

std::optional<DeviceMessage> TesselKyOutgoingRuleMessage(ControlGroup group, std::uint32_t control,
                                                         std::int32_t value) {
    if (group == ControlGroup::KyLCDButtons) {  // the value is the colour of both states
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_Set_Color_Command);
        // F8 is the button's place within its bank.
        message.Fill(0xF8, SevenBitData(control % vnl::common::kKyLCDButtonsPerBank));
        message.Fill(0xF4, SevenBitData(value));
        message.Fill(0xF5, SevenBitData(value));
        return message;
    }
    if (group == ControlGroup::KyBankButtons || group == ControlGroup::KyFButtons) {
        // The lamp number is the first note of the group's run plus the control.
        const std::uint32_t lamp = TesselKyNoteRunOf(group)->firstNote + control;
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_LED_Command);
        message.Fill(0xF8, SevenBitData(lamp));
        // Inverted: a non-zero value writes 0 and a zero value writes 1.
        message.Fill(0xF9, value == 0 ? 1 : 0);
        return message;
    }
    return std::nullopt;
}

std::optional<DeviceMessage> TesselKyIncomingNote(ControlGroup group, std::uint32_t control,
                                                  std::int32_t value) {
    const TesselKyNoteRun* run = TesselKyNoteRunOf(group);
    if (!run) {
        return std::nullopt;
    }
    // The control wraps within the run: with a first note of 20 and 8 buttons, control 10 gives
    // note 22.
    const std::uint32_t note = control % run->buttons + run->firstNote;
    // Status 80, then 1 for a release or 0 for a press, and the note last.
    return DeviceMessage{0x80, static_cast<std::uint8_t>(value == 0 ? 1 : 0),
                         static_cast<std::uint8_t>(note)};
}
