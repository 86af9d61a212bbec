/*
 * Decodes the trackball section's three-byte messages through two tables built at compile time
 * from runs, one for switches and one for encoders. It also hands out message templates and
 * lamp-message layouts that differ between master and slave. Only a message whose status byte
 * matches the given peripheral status is decoded. First data 0 or 1 is a switch press or release
 * numbered by the second byte. Any other first data is an encoder number carrying a signed
 * seven-bit step. A table row holding kNoControlGroup decodes to nothing.
 */
#include "VNL_MIDI_Drivers/core/KTRFerrule_MIDI_Messages.h"

#include <array>

#include "VNL_MIDI_Drivers/core/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/Tessel_MessageTables.h"
#include "VNL_MIDI_Drivers/core/TranslationInfo.h"

namespace {

// Any status other than 1 is treated as slave.
constexpr std::uint32_t kMasterStatus = 1;

// As master the section speaks for itself (unit byte 28) without the slave
// form's lamp command byte.
constexpr std::array<std::uint8_t, 7> KTR_Ferrule_Master_trackball_1_brightness_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x28, 0x04, 0x00, 0x00, 0xF7};
constexpr std::array<std::uint8_t, 7> KTR_Ferrule_Master_trackball_a1_color_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x28, 0x03, 0x0A, 0x00, 0xF7};
constexpr std::array<std::uint8_t, 7> KTR_Ferrule_Master_trackball_b1_color_Msg{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x28, 0x03, 0x0B, 0x00, 0xF7};

// The master lamp message is one byte shorter than the slave one, with command, lamp and state
// each one position earlier.
constexpr FerruleLEDMessageComponents kMasterLEDComponents{7, 3, 4, 5};
constexpr FerruleLEDMessageComponents kSlaveLEDComponents{8, 4, 5, 6};

// This gives 44 rows for switch numbers 0 to 43. Numbers 14 to 37 fall in no run. Switch 9, for
// example, is in the run for group 9.
constexpr auto switchTranslationInfo = ExpandTranslationRuns<44>(std::array<TranslationRun, 8>{{
    {0, 7, 6, 0, 0},     // left page
    {8, 8, 10, 0, 0},    // B keys
    {9, 9, 9, 0, 0},     // R keys
    {10, 10, 10, 1, 0},  // B keys
    {11, 11, 9, 1, 0},   // R keys
    {12, 12, 10, 2, 0},  // B keys
    {13, 13, 9, 2, 0},   // R keys
    {38, 43, 22, 0, 0},  // encoder resets
}});

// This gives 25 rows for encoder numbers 0 to 24. Numbers 0 to 2 fall in no run. Each trackball
// takes three numbers: its ring, then axis 1, then axis 0. The last column is the axis the decoder
// writes out.
constexpr auto encoderTranslationInfo = ExpandTranslationRuns<25>(std::array<TranslationRun, 10>{{
    {3, 8, 3, 0, 0},     // left encoders
    {16, 16, 12, 0, 0},  // trackball rings
    {17, 17, 11, 0, 1},  // trackballs, axis 1
    {18, 18, 11, 0, 0},  // trackballs, axis 0
    {19, 19, 12, 1, 0},
    {20, 20, 11, 1, 1},
    {21, 21, 11, 1, 0},
    {22, 22, 12, 2, 0},
    {23, 23, 11, 2, 1},
    {24, 24, 11, 2, 0},
}});

}  // namespace

bool KTRFerruleMsgToGroupControlValueAndAxis(const std::uint8_t* bytes, std::uint32_t length,
                                             std::uint32_t& group, std::uint32_t& control,
                                             std::int32_t& value, std::uint32_t& axis,
                                             std::uint32_t peripheralStatus) {
    // The expected status byte is 0x80 for master and 0xB6 otherwise, so a message in the other
    // role's form is rejected.
    if (!IsThreeByteChannelMessage(bytes, length) ||
        bytes[0] != FerruleStatusByteForStatus(peripheralStatus)) {
        return false;
    }
    const std::uint8_t a = bytes[1];
    const std::uint8_t b = bytes[2];
    if (a == 0 || a == 1) {
        // First data 0 presses (value 1) and first data 1 releases (value 0).
        value = (a == 0) ? 1 : 0;
        return FerruleSwitchToGroupAndControl(b, group, control);
    }
    value = SignedSevenBitValue(b);
    return FerruleEncoderToGroupAndControl(a, group, control, axis);
}

bool FerruleSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                    std::uint32_t& control) {
    // Out-of-range numbers are rejected before the table is indexed.
    if (number >= switchTranslationInfo.size() ||
        switchTranslationInfo[number].group == kNoControlGroup) {
        return false;
    }
    group = switchTranslationInfo[number].group;
    control = switchTranslationInfo[number].ControlFor(number);
    return true;
}

bool FerruleEncoderToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                     std::uint32_t& control, std::uint32_t& axis) {
    if (number >= encoderTranslationInfo.size() ||
        encoderTranslationInfo[number].group == kNoControlGroup) {
        return false;
    }
    const TranslationInfo& row = encoderTranslationInfo[number];
    group = row.group;
    control = row.ControlFor(number);
    // Only the encoder path writes the axis; a switch leaves the caller's value in place.
    axis = row.axis;
    return true;
}

std::uint8_t FerruleStatusByteForStatus(std::uint32_t peripheralStatus) {
    return peripheralStatus == kMasterStatus ? 0x80 : 0xB6;
}

std::span<const std::uint8_t> FerruleTrackballBrightnessMessageForStatus(
    std::uint32_t peripheralStatus) {
    if (peripheralStatus == kMasterStatus) {
        return KTR_Ferrule_Master_trackball_1_brightness_Msg;
    }
    // The slave templates come from the shared message tables, not from this file.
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
