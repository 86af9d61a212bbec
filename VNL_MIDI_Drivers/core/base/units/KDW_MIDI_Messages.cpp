/*
 * Translates KDW messages in both directions. Incoming messages become control events in one of
 * two forms: stand-alone (the KD decoder plus the LCD-button controller) or attached (the main
 * unit's status byte). Control events become attached-form messages. Both directions share one
 * switch numbering: the decoder reads switch numbers 0 to 31 through kAttachedSwitchGroups, and
 * the encoder builds numbers from the same table. LCD commands are recognised by four-byte headers
 * that differ between the two forms.
 */
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"

#include <algorithm>
#include <array>
#include <optional>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/units/KDSA_MIDI_Messages.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::UnitId;

constexpr std::uint8_t kLCDButtonController = 0x49;
constexpr std::uint8_t kScreenDataCommand = 0x03;
constexpr std::uint32_t kStrips = vnl::common::kStripsPerUnit;

// Controllers of the attached form on the main unit's channel 16.
constexpr std::uint8_t kSwitchPressController = 0x00;  // 01 releases
constexpr std::uint8_t kSwitchReleaseController = 0x01;
constexpr std::uint8_t kFirstTouchController = 0x02;
constexpr std::uint8_t kTouchPressController = 0x10;
constexpr std::uint8_t kTouchReleaseController = 0x11;
constexpr std::uint8_t kFirstFaderController = 0x20;
constexpr std::uint8_t kLastFaderController = 0x5F;
constexpr std::uint32_t kAttachedSwitchNumbers = 32;

// The attached switch numbers: a run of eight per group, in this order.
constexpr std::array<ControlGroup, 4> kAttachedSwitchGroups{
    ControlGroup::Mutes, ControlGroup::Solos, ControlGroup::Aux, ControlGroup::KDWLCDButtons};

constexpr std::array<std::uint8_t, 4> Tessel_KDW_SA_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::StandaloneChannelStrip),
    0x04};
constexpr std::array<std::uint8_t, 4> Tessel_KDW_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::MainUnit), 0x4F};

std::optional<ControlEvent> DecodeStandalone(const std::uint8_t* bytes, std::uint32_t length) {
    if (IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0 &&
        bytes[1] == kLCDButtonController) {
        // The LCD-button controller is tested before the KD decoder, which would otherwise read
        // 0x49 as one of its switch controllers.
        return ControlEvent{ControlGroup::KDWLCDButtons, (bytes[0] & 0x0F) % kStrips,
                            bytes[2] != 0 ? 1 : 0};
    }
    return KDSAMessageToControlAndValue(bytes, length);
}

std::optional<ControlEvent> DecodeAttached(const std::uint8_t* bytes, std::uint32_t length) {
    if (!IsThreeByteChannelMessage(bytes, length) || bytes[0] != kMainUnitStatus) {
        return std::nullopt;
    }
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    // Controller 0 presses and 1 releases. The data byte is the switch number: its run of kStrips
    // picks the group, and its place in the run picks the strip.
    if (c <= kSwitchReleaseController && d < kAttachedSwitchNumbers) {
        return ControlEvent{kAttachedSwitchGroups[d / kStrips], d % kStrips,
                            c == kSwitchPressController ? 1 : 0};
    }
    // Every controller from 02 to 11 counts as touch, but only 10 presses; the data byte gives the
    // strip.
    if (c >= kFirstTouchController && c <= kTouchReleaseController) {
        return ControlEvent{ControlGroup::FaderTouch, d % kStrips,
                            c == kTouchPressController ? 1 : 0};
    }
    if (c >= kFirstFaderController && c <= kLastFaderController) {
        // The strip is the controller number itself modulo kStrips, not its distance from 0x20.
        return ControlEvent{ControlGroup::Faders, c % kStrips, d};
    }
    return std::nullopt;
}

// The switch number of an attached strip switch: the group's run of eight,
// in blocks of 32 per eight strips.
std::optional<std::uint64_t> AttachedSwitchNumber(ControlGroup group, std::uint32_t control) {
    const auto run = std::find(kAttachedSwitchGroups.begin(), kAttachedSwitchGroups.end(), group);
    if (run == kAttachedSwitchGroups.end()) {
        return std::nullopt;
    }
    // Example with eight strips: Solos is entry 1, so control 10 gives 10 % 8 = 2, plus 8, plus 4
    // * 8 = 32, which is switch number 42.
    const std::uint64_t offset =
        kStrips * static_cast<std::uint64_t>(run - kAttachedSwitchGroups.begin());
    return std::uint64_t{control % kStrips} + offset +
           4 * std::uint64_t{control & ~std::uint32_t{7}};
}

bool WriteAttached(std::uint8_t second, std::uint64_t third, std::uint8_t* buffer,
                   std::uint32_t& length) {
    // The checks come before any write, so a buffer shorter than three bytes is never touched. A
    // second or third byte above 0x7F is refused the same way.
    if (length < 3 || second > 0x7F || third > 0x7F) {
        length = 0;
        return false;
    }
    buffer[0] = kMainUnitStatus;
    buffer[1] = second;
    buffer[2] = static_cast<std::uint8_t>(third);
    length = 3;
    return true;
}

}  // namespace

bool ControlAndGroupToAttachedKDWMessage(ControlGroup group, std::uint32_t control,
                                         std::int32_t value, std::uint8_t* buffer,
                                         std::uint32_t& length) {
    // Groups in kAttachedSwitchGroups are tried first; value 0 releases and any other value
    // presses.
    if (const auto number = AttachedSwitchNumber(group, control)) {
        return WriteAttached(value == 0 ? kSwitchReleaseController : kSwitchPressController,
                             *number, buffer, length);
    }
    if (group == ControlGroup::FaderTouch) {
        WriteAttached(value != 0 ? kTouchPressController : kTouchReleaseController, control, buffer,
                      length);
        return false;
    }
    // Past controller 7F the number would no longer be a data byte.
    if (group == ControlGroup::Faders && control <= 0x7Fu - kFirstFaderController) {
        // Control n goes out on controller 0x20 + n, so control 3 uses 0x23. The value passes
        // through SevenBitData before WriteAttached's range check.
        return WriteAttached(static_cast<std::uint8_t>(kFirstFaderController + control),
                             SevenBitData(static_cast<std::uint32_t>(value)), buffer, length);
    }
    // Any other group, or a fader past the limit, leaves length at 0 and returns false.
    length = 0;
    return false;
}

std::optional<ControlEvent> KDWSAMessageToControlAndValue(const std::uint8_t* bytes,
                                                          std::uint32_t length, bool standalone) {
    return standalone ? DecodeStandalone(bytes, length) : DecodeAttached(bytes, length);
}

bool MessageIsKDWLCDCommand(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    return standalone ? StartsWith(bytes, length, Tessel_KDW_SA_LCD_Command_Header)
                      : StartsWith(bytes, length, Tessel_KDW_LCD_Command_Header);
}

bool MessageIsKDWScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    // The length test runs first so that reading byte 5 stays inside the message.
    return length >= 6 && MessageIsKDWLCDCommand(bytes, length, standalone) &&
           bytes[5] == kScreenDataCommand;
}
