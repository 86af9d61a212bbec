/*
 * Decodes the trackball section's control changes into control events and supplies its lamp and
 * brightness message templates. Both come in two forms chosen by the peripheral status: master
 * (status 1) or slave. An incoming message must carry the status byte for that status. Data byte 1
 * then separates switches from encoders, and the number is looked up in one of two translation
 * tables built at compile time. The template and LED-component functions give matching master or
 * slave layouts, so a caller filling in a lamp message uses the positions that belong to the
 * template it took.
 */
#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"

#include <array>

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/TranslationInfo.h"
#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::UnitId;

// Any status value other than 1, not only 2, selects the slave form in every function below.
constexpr std::uint32_t kMasterStatus = 1;
constexpr std::uint8_t kSwitchPressed = 0x00;
constexpr std::uint8_t kSwitchReleased = 0x01;

constexpr std::uint8_t kManufacturer = VNL_Driver_Constants::kManufacturerID;
constexpr std::uint8_t kTrackballByte = vnl::common::Byte(UnitId::TrackballSection);
constexpr std::uint8_t kColourCommand = 0x03;
constexpr std::uint8_t kBrightnessCommand = 0x04;
constexpr std::uint8_t kLampTrackball1 = 0x00;
constexpr std::uint8_t kLampA1 = 0x0A;
constexpr std::uint8_t kLampB1 = 0x0B;
// The state position is left at 0 in the templates.
constexpr std::uint8_t kLampState = 0x00;

// As master the section speaks for itself (unit byte 28) without the slave
// form's lamp command byte.
constexpr std::array<std::uint8_t, 7> MasterTrackballMessage(std::uint8_t command,
                                                             std::uint8_t lamp) {
    // Seven bytes: the command at index 3, the lamp at 4 and the state at 5, which is exactly what
    // kMasterLEDComponents records.
    return {kSysExStart, kManufacturer, kTrackballByte, command, lamp, kLampState, kSysExEnd};
}

constexpr auto KTR_Ferrule_Master_trackball_1_brightness_Msg =
    MasterTrackballMessage(kBrightnessCommand, kLampTrackball1);
constexpr auto KTR_Ferrule_Master_trackball_a1_color_Msg =
    MasterTrackballMessage(kColourCommand, kLampA1);
constexpr auto KTR_Ferrule_Master_trackball_b1_color_Msg =
    MasterTrackballMessage(kColourCommand, kLampB1);

constexpr FerruleLEDMessageComponents kMasterLEDComponents{7, 3, 4, 5};
// The slave form carries one more byte before the command, so its length and every position are
// one higher.
constexpr FerruleLEDMessageComponents kSlaveLEDComponents{8, 4, 5, 6};

// Switch numbers 0 to 43. Each run gives a range of numbers, its group, the first control and the
// axis. Numbers 14 to 37 belong to no run and translate to none.
constexpr auto switchTranslationInfo = ExpandTranslationRuns<44>(std::array<TranslationRun, 8>{{
    {0, 7, ControlGroup::LeftPage, 0, ControlAxis::First},
    {8, 8, ControlGroup::BKeys, 0, ControlAxis::First},
    {9, 9, ControlGroup::RKeys, 0, ControlAxis::First},
    {10, 10, ControlGroup::BKeys, 1, ControlAxis::First},
    {11, 11, ControlGroup::RKeys, 1, ControlAxis::First},
    {12, 12, ControlGroup::BKeys, 2, ControlAxis::First},
    {13, 13, ControlGroup::RKeys, 2, ControlAxis::First},
    {38, 43, ControlGroup::EncoderResets, 0, ControlAxis::First},
}});

// Encoder numbers 0 to 24. Each trackball takes three numbers in turn: its ring, then the Second
// axis, then the First.
constexpr auto encoderTranslationInfo = ExpandTranslationRuns<25>(std::array<TranslationRun, 10>{{
    {3, 8, ControlGroup::LeftEncoders, 0, ControlAxis::First},
    {16, 16, ControlGroup::TrackballRings, 0, ControlAxis::First},
    {17, 17, ControlGroup::Trackballs, 0, ControlAxis::Second},
    {18, 18, ControlGroup::Trackballs, 0, ControlAxis::First},
    {19, 19, ControlGroup::TrackballRings, 1, ControlAxis::First},
    {20, 20, ControlGroup::Trackballs, 1, ControlAxis::Second},
    {21, 21, ControlGroup::Trackballs, 1, ControlAxis::First},
    {22, 22, ControlGroup::TrackballRings, 2, ControlAxis::First},
    {23, 23, ControlGroup::Trackballs, 2, ControlAxis::Second},
    {24, 24, ControlGroup::Trackballs, 2, ControlAxis::First},
}});

}  // namespace

std::optional<ControlEvent> KTRFerruleMsgToGroupControlValueAndAxis(
    const std::uint8_t* bytes, std::uint32_t length, std::uint32_t peripheralStatus) {
    if (!IsThreeByteChannelMessage(bytes, length) ||
        bytes[0] != FerruleStatusByteForStatus(peripheralStatus)) {
        return std::nullopt;
    }
    const std::uint8_t a = bytes[1];
    const std::uint8_t b = bytes[2];
    // Data byte 1 values 0 and 1 mark a switch whose number is data byte 2. Any other value is
    // itself an encoder number, and data byte 2 is its signed step.
    if (a == kSwitchPressed || a == kSwitchReleased) {
        auto event = FerruleSwitchToGroupAndControl(b);
        if (event) {
            // The lookup returns only the address, so the value is set here; an unknown number
            // passes through as none.
            event->value = (a == kSwitchPressed) ? 1 : 0;
        }
        return event;
    }
    auto event = FerruleEncoderToGroupAndControl(a);
    if (event) {
        event->value = SignedSevenBitValue(b);
    }
    return event;
}

std::optional<ControlEvent> FerruleSwitchToGroupAndControl(std::uint32_t number) {
    return Translate(switchTranslationInfo, number);
}

std::optional<ControlEvent> FerruleEncoderToGroupAndControl(std::uint32_t number) {
    return Translate(encoderTranslationInfo, number);
}

std::uint8_t FerruleStatusByteForStatus(std::uint32_t peripheralStatus) {
    return peripheralStatus == kMasterStatus ? 0x80 : 0xB6;
}

std::span<const std::uint8_t> FerruleTrackballBrightnessMessageForStatus(
    std::uint32_t peripheralStatus) {
    if (peripheralStatus == kMasterStatus) {
        return KTR_Ferrule_Master_trackball_1_brightness_Msg;
    }
    return KTR_Ferrule_Slave_trackball_1_brightness_Msg;
}

std::span<const std::uint8_t> FerruleTrackballA1ColorMessageForStatus(
    std::uint32_t peripheralStatus) {
    if (peripheralStatus == kMasterStatus) {
        return KTR_Ferrule_Master_trackball_a1_color_Msg;
    }
    return KTR_Ferrule_Slave_trackball_a1_color_Msg;
}

std::span<const std::uint8_t> FerruleTrackballB1ColorMessageForStatus(
    std::uint32_t peripheralStatus) {
    if (peripheralStatus == kMasterStatus) {
        return KTR_Ferrule_Master_trackball_b1_color_Msg;
    }
    return KTR_Ferrule_Slave_trackball_b1_color_Msg;
}

FerruleLEDMessageComponents FerruleLEDMessageComponentsForStatus(std::uint32_t peripheralStatus) {
    return peripheralStatus == kMasterStatus ? kMasterLEDComponents : kSlaveLEDComponents;
}
