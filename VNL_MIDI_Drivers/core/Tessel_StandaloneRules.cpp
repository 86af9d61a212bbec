/*
 * Builds the device messages sent for a channel-strip rule in each stand-alone mode, and for the
 * 24-channel unit's lamps and buttons. The modes are layered: KDW2 handles its encoder groups and
 * passes the rest to KDW, which handles LCD buttons and passes the rest to KD. A raw value puts
 * marker bytes in the message instead of data.
 */
#include "VNL_MIDI_Drivers/core/Tessel_StandaloneRules.h"

#include "VNL_MIDI_Drivers/core/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/Tessel_MessageTables.h"

namespace {

// A non-raw value becomes 7F when nonzero and 00 when zero; a raw value becomes the F4 marker.
std::uint8_t SwitchByte(RuleValue v) {
    if (v.raw) {
        return 0xF4;
    }
    return v.value != 0 ? 0x7F : 0x00;
}

std::uint8_t EncoderByte(RuleValue v) {
    return v.raw ? 0xF1 : SevenBitData(v.value);
}

std::optional<DeviceMessage> KDRule(std::uint8_t status, std::uint32_t group, RuleValue v,
                                    bool touchAnswer) {
    // Groups 16 to 19 map in order to controllers 46 to 49, so group 18 gives controller 48.
    if (group >= 16 && group <= 19) {  // mutes, solos, aux, select
        return DeviceMessage{status, static_cast<std::uint8_t>(0x46 + (group - 16)), SwitchByte(v)};
    }
    if (group == 20) {
        // Group 20 produces a message only when touchAnswer is set, and nothing otherwise.
        if (!touchAnswer) {
            return std::nullopt;
        }
        return DeviceMessage{status, 0x4A, SwitchByte(v)};
    }
    if (group == 21) {  // fader 0 to 255: high seven bits, then the lowest bit as 40
        // The fader goes out as two control changes, controller 07 then 27. For example, 201 gives
        // a high byte of SevenBitData(100) and a low byte of 40 because 201 is odd.
        const auto fader = static_cast<std::uint32_t>(v.value);
        const std::uint8_t high = v.raw ? 0xFA : SevenBitData(fader / 2);
        const std::uint8_t low = v.raw ? 0xFB : ((fader % 2 != 0) ? 0x40 : 0x00);
        return DeviceMessage{status, 0x07, high, status, 0x27, low};
    }
    return std::nullopt;
}

std::optional<DeviceMessage> KDWRule(std::uint8_t status, std::uint32_t group, RuleValue v,
                                     bool touchAnswer) {
    if (group == 23) {  // LCD buttons
        return DeviceMessage{status, 0x49, SwitchByte(v)};
    }
    return KDRule(status, group, v, touchAnswer);
}

std::optional<DeviceMessage> KDW2Rule(std::uint8_t status, std::uint32_t group, RuleValue v,
                                      bool touchAnswer) {
    if (group == 29) {  // encoders
        return DeviceMessage{status, 0x4C, EncoderByte(v)};
    }
    if (group == 30) {  // encoder switches
        return DeviceMessage{status, 0x4B, SwitchByte(v)};
    }
    return KDWRule(status, group, v, touchAnswer);
}

}  // namespace

std::optional<DeviceMessage> ChannelStripRuleMessage(StandaloneMode mode, std::uint32_t group,
                                                     std::uint32_t control, RuleValue value,
                                                     bool touchAnswer) {
    // Each message goes out on channel control % 8, so control 11 gives status B3. Groups that no
    // layer handles yield nullopt.
    const auto status = static_cast<std::uint8_t>(0xB0 + control % 8);
    switch (mode) {
        case StandaloneMode::KD:
            return KDRule(status, group, value, touchAnswer);
        case StandaloneMode::KDW:
            return KDWRule(status, group, value, touchAnswer);
        case StandaloneMode::KDW2:
            return KDW2Rule(status, group, value, touchAnswer);
        // Any other mode has no channel-strip rules.
        default:
            return std::nullopt;
    }
}

std::optional<DeviceMessage> TesselKyOutgoingRuleMessage(std::uint32_t group, std::uint32_t control,
                                                         std::int32_t value) {
    if (group == 24) {  // LCD buttons: the value is the colour of both states
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_Set_Color_Command);
        // The button is control % 24, and the same value fills both colour slots.
        message.Fill(0xF8, SevenBitData(control % 24));
        message.Fill(0xF4, SevenBitData(value));
        message.Fill(0xF5, SevenBitData(value));
        return message;
    }
    if (group == 25 || group == 26) {  // bank and F button lamps
        // Bank lamps start at 28 and F-button lamps at 32, so group 26, control 3 gives lamp 35.
        // The F9 slot is 1 for a value of 0 and 0 otherwise.
        const std::uint32_t lamp = (group == 25 ? 0x28 : 0x32) + control;
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_LED_Command);
        message.Fill(0xF8, SevenBitData(lamp));
        message.Fill(0xF9, value == 0 ? 1 : 0);
        return message;
    }
    return std::nullopt;
}

std::optional<DeviceMessage> TesselKyIncomingNote(std::uint32_t group, std::uint32_t control,
                                                  std::int32_t value) {
    // Rebuilds the note-off message that the decoder in the messages file accepts for this group.
    // The modulo keeps the control inside the group's note range, so group 27, control 7 gives
    // note 3C. The first data byte is 1 for value 0 and 0 otherwise, which inverts the decoder's
    // mapping.
    std::uint32_t note = 0;
    switch (group) {
        case 24:
            note = control % 24;
            break;
        case 25:
            note = control % 10 + 0x28;
            break;
        case 26:
            note = control % 8 + 0x32;
            break;
        case 27:
            note = control % 5 + 0x3A;
            break;
        case 28:
            note = control % 4 + 0x3F;
            break;
        default:
            return std::nullopt;
    }
    return DeviceMessage{0x80, static_cast<std::uint8_t>(value == 0 ? 1 : 0),
                         static_cast<std::uint8_t>(note)};
}
