/*
 * Decodes the main unit's control changes on its status byte into control events, and recognises
 * its ID request, ID reply and shuttle reply. Each kind of control owns a range of controller
 * numbers, mostly as press/release pairs. Channel switches and miscellaneous switches are then
 * resolved by a number carried in the data byte. The channel-switch, miscellaneous-switch and
 * respond-to-MIDI lookups are also offered as functions on their own.
 */
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"

#include <algorithm>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/TranslationInfo.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::UnitId;

constexpr std::uint32_t kMiscSwitchCount = 62;
constexpr std::uint32_t kSwitchesPerStripBlock = 32;
constexpr std::uint32_t kStripsPerBlock = vnl::common::kStripsPerUnit;

// Controller numbers of the main unit's channel-16 messages.
constexpr std::uint8_t kLastChannelSwitchController = 0x03;  // 0 and 2 press, 1 and 3 release
constexpr std::uint8_t kTouchController = 0x10;              // 11 releases
constexpr std::uint8_t kMiscSwitchController = 0x12;         // 13 releases
constexpr std::uint8_t kFirstRightEncoderController = 0x60;
constexpr std::uint8_t kLastRightEncoderController = 0x64;
constexpr std::uint8_t kJogController = 0x65;
constexpr std::uint8_t kShuttleController = 0x66;
constexpr std::uint8_t kFirstFaderController = 0x20;
constexpr std::uint8_t kLastFaderController = 0x3F;
constexpr std::uint32_t kJogControl = 5;
constexpr std::uint32_t kShuttleControl = 6;

// Main-unit miscellaneous switches 0 to 61 (30 and 31 are refused before lookup).
constexpr auto translationInfo =
    ExpandTranslationRuns<kMiscSwitchCount>(std::array<TranslationRun, 14>{{
        {0, 7, ControlGroup::FKeys, 0, ControlAxis::First},
        {8, 14, ControlGroup::WKeys, 0, ControlAxis::First},
        {15, 19, ControlGroup::MKeys, 0, ControlAxis::First},
        {20, 20, ControlGroup::Misc, 0, ControlAxis::First},
        {21, 21, ControlGroup::Cursor, 3, ControlAxis::First},
        {22, 22, ControlGroup::Cursor, 1, ControlAxis::First},
        {23, 23, ControlGroup::Cursor, 0, ControlAxis::First},
        {24, 24, ControlGroup::Cursor, 2, ControlAxis::First},
        {25, 28, ControlGroup::Bank, 0, ControlAxis::First},
        {29, 29, ControlGroup::Misc, 1, ControlAxis::First},
        {32, 39, ControlGroup::RightPage, 0, ControlAxis::First},
        {40, 55, ControlGroup::Keypad, 0, ControlAxis::First},
        {56, 60, ControlGroup::Transport, 0, ControlAxis::First},
        {61, 61, ControlGroup::Cursor, 4, ControlAxis::First},
    }});

constexpr std::array<bool, kMiscSwitchCount> MakeRespondsToMIDI() {
    std::array<bool, kMiscSwitchCount> flags{};
    // Each pair is an inclusive range of misc switch numbers whose flag is set; every other number
    // stays false.
    constexpr std::array<std::array<std::uint32_t, 2>, 5> lit{
        {{0, 7}, {15, 20}, {25, 29}, {32, 39}, {56, 60}}};
    for (const auto& run : lit) {
        for (std::uint32_t n = run[0]; n <= run[1]; ++n) {
            flags[n] = true;
        }
    }
    return flags;
}

constexpr auto kMiscSwitchRespondsToMIDI = MakeRespondsToMIDI();

constexpr std::array<std::uint8_t, 4> Kestrel_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::MainUnit), 0x03};
constexpr std::array<std::uint8_t, 4> Kestrel_ShuttleReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::MainUnit), 0x0F};

// Switch messages come in pairs of controllers: the first presses, the second
// releases.
std::int32_t PressedBy(std::uint8_t controller, std::uint8_t pressController) {
    return controller == pressController ? 1 : 0;
}

}  // namespace

std::optional<ControlEvent> KestrelMsgToGroupControlAndValue(const std::uint8_t* bytes,
                                                             std::uint32_t length) {
    if (!IsThreeByteChannelMessage(bytes, length) || bytes[0] != kMainUnitStatus) {
        return std::nullopt;
    }
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    // This test runs first, so controllers 0 to 3 never reach the later tests. The data byte is
    // the channel switch's number, and the controller's parity gives the state.
    if (c <= kLastChannelSwitchController) {
        ControlEvent event = ChannelSwitchToGroupAndControl(d);
        event.value = (c % 2 == 0) ? 1 : 0;
        return event;
    }
    if (c == kTouchController || c == kTouchController + 1) {
        return ControlEvent{ControlGroup::FaderTouch, d, PressedBy(c, kTouchController)};
    }
    if (c == kMiscSwitchController || c == kMiscSwitchController + 1) {
        // An unknown or refused switch number stays none and is returned as none.
        auto event = MiscSwitchToGroupAndControl(d);
        if (event) {
            event->value = PressedBy(c, kMiscSwitchController);
        }
        return event;
    }
    if (c >= kFirstRightEncoderController && c <= kLastRightEncoderController) {
        // Controllers 0x60 to 0x64 become right encoders 0 to 4, each with a signed step.
        return ControlEvent{ControlGroup::RightEncoders,
                            c - std::uint32_t{kFirstRightEncoderController},
                            SignedSevenBitValue(d)};
    }
    if (c == kJogController || c == kShuttleController) {
        // Jog and shuttle join Transport as controls 5 and 6, after transport switches 0 to 4,
        // which come from misc numbers 56 to 60.
        return ControlEvent{ControlGroup::Transport,
                            c == kJogController ? kJogControl : kShuttleControl,
                            SignedSevenBitValue(d)};
    }
    if (c >= kFirstFaderController && c <= kLastFaderController) {
        // The thirty-two fader controllers give faders 0 to 31, with the data byte as the value.
        return ControlEvent{ControlGroup::Faders, c - std::uint32_t{kFirstFaderController}, d};
    }
    return std::nullopt;
}

ControlEvent ChannelSwitchToGroupAndControl(std::uint32_t number) {
    // Switch numbers come in blocks of 32 per kStripsPerBlock strips, and within a block each run
    // of kStripsPerBlock picks the next group after Mutes. With eight strips, number 45 is block 1
    // with k 13, giving the group after Mutes and control 5 + 8 = 13. The value is left for the
    // caller.
    const std::uint32_t k = number % kSwitchesPerStripBlock;
    const std::uint32_t block = number / kSwitchesPerStripBlock;
    const auto group =
        static_cast<ControlGroup>(vnl::common::Index(ControlGroup::Mutes) + k / kStripsPerBlock);
    return ControlEvent{group, (k % kStripsPerBlock) + kStripsPerBlock * block};
}

std::optional<ControlEvent> MiscSwitchToGroupAndControl(std::uint32_t number) {
    // Numbers 30 and 31 sit between the Misc run ending at 29 and the RightPage run starting at
    // 32.
    if (number == 30 || number == 31) {
        return std::nullopt;
    }
    return Translate(translationInfo, number);
}

bool KestrelSwitchRespondsToMIDI(std::uint32_t number) {
    // The range check comes before indexing, so any number of 62 or more answers false.
    return number < kMiscSwitchCount && kMiscSwitchRespondsToMIDI[number];
}

bool MessageIsKestrelIDRequest(const std::uint8_t* bytes, std::uint32_t length) {
    return Equals(bytes, length, Kestrel_IDReq_Command);
}

bool MessageIsKestrelIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version,
                             std::array<std::uint8_t, 4>& further) {
    // An ID reply is exactly 11 bytes: the four-byte header, two version bytes, four further bytes
    // and F7. Version and further are written only when all of this matches.
    if (length != 11 || !StartsWith(bytes, length, Kestrel_IDReply_Header) || bytes[10] != 0xF7) {
        return false;
    }
    version = VersionFromBytes(bytes[4], bytes[5]);
    std::copy(bytes + 6, bytes + 10, further.begin());
    return true;
}

bool MessageIsKestrelShuttleReply(const std::uint8_t* bytes, std::uint32_t length,
                                  std::int32_t& value) {
    // The value sits between the header and the closing F7.
    if (length != 6 || !StartsWith(bytes, length, Kestrel_ShuttleReply_Header) ||
        bytes[5] != 0xF7) {
        return false;
    }
    // A shuttle reply's single data byte is decoded with the same signed step as the encoders.
    value = SignedSevenBitValue(bytes[4]);
    return true;
}
