/*
 * Turns the main unit's channel-16 control changes, and its identity and shuttle replies, into
 * group, control and value numbers. KestrelMsgToGroupControlAndValue picks a decoder by the
 * controller byte. Channel-strip switches go through ChannelSwitchToGroupAndControl, and
 * miscellaneous switches go through MiscSwitchToGroupAndControl and its compile-time translation
 * table. Encoders, faders and the remaining controllers map straight to fixed groups. The reply
 * checks match a fixed header, an exact length and the closing F7 before they read any payload
 * byte.
 */
#include "VNL_MIDI_Drivers/core/Kestrel_MIDI_Messages.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/TranslationInfo.h"

namespace {

constexpr std::uint8_t kMainUnitStatus = 0xBF;
// Switch numbers run from 0 to 61. Both translationInfo and kMiscSwitchRespondsToMIDI have this
// many entries, and every lookup checks against this count first.
constexpr std::uint32_t kMiscSwitchCount = 62;

// Main-unit miscellaneous switches 0 to 61 (30 and 31 are refused before lookup).
constexpr auto translationInfo =
    ExpandTranslationRuns<kMiscSwitchCount>(std::array<TranslationRun, 14>{{
        {0, 7, 5, 0, 0},     // F keys
        {8, 14, 2, 0, 0},    // W keys
        {15, 19, 0, 0, 0},   // M keys
        {20, 20, 15, 0, 0},  // misc
        {21, 21, 14, 3, 0},  // cursor
        {22, 22, 14, 1, 0},
        {23, 23, 14, 0, 0},
        {24, 24, 14, 2, 0},
        {25, 28, 7, 0, 0},   // bank
        {29, 29, 15, 1, 0},  // misc
        {32, 39, 8, 0, 0},   // right page
        {40, 55, 13, 0, 0},  // keypad
        {56, 60, 1, 0, 0},   // transport
        {61, 61, 14, 4, 0},  // cursor
    }});

// Marks each inclusive run as taking lamp messages. Switches 0-7, 15-20, 25-29, 32-39 and 56-60
// become true. All others, such as 8-14, 40-55 and 61, stay false. The table is built at compile
// time.
constexpr std::array<bool, kMiscSwitchCount> MakeRespondsToMIDI() {
    std::array<bool, kMiscSwitchCount> flags{};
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

// Its first four bytes are the same as Kestrel_IDReq_Command's. Only the exact length of 11 and
// the F7 at the end tell a reply from the 5-byte request.
constexpr std::array<std::uint8_t, 4> Kestrel_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x03};
constexpr std::array<std::uint8_t, 4> Kestrel_ShuttleReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x0F};

}  // namespace

bool KestrelMsgToGroupControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                      std::uint32_t& group, std::uint32_t& control,
                                      std::int32_t& value) {
    if (!IsThreeByteChannelMessage(bytes, length) || bytes[0] != kMainUnitStatus) {
        return false;
    }
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    // Controllers 0 to 3 carry a channel-strip switch number in d. Even controllers give value 1
    // and odd ones give 0.
    if (c <= 0x03) {
        ChannelSwitchToGroupAndControl(d, group, control);
        value = (c % 2 == 0) ? 1 : 0;
        return true;
    }
    if (c == 0x10 || c == 0x11) {
        group = 20;
        control = d;
        value = (c == 0x10) ? 1 : 0;
        return true;
    }
    if (c == 0x12 || c == 0x13) {
        value = (c == 0x12) ? 1 : 0;
        return MiscSwitchToGroupAndControl(d, group, control);
    }
    // 0x60 to 0x64 become controls 0 to 4 of group 4, with d read as a signed seven-bit amount.
    if (c >= 0x60 && c <= 0x64) {
        group = 4;
        control = c - 0x60u;
        value = SignedSevenBitValue(d);
        return true;
    }
    if (c == 0x65 || c == 0x66) {
        group = 1;
        control = (c == 0x65) ? 5 : 6;
        value = SignedSevenBitValue(d);
        return true;
    }
    // Controllers 0x20 to 0x3F give controls 0 to 31 of group 21, with the raw data byte as the
    // value. The earlier checks cover only 0x00-0x03, 0x10-0x13 and 0x60-0x66, so no controller
    // matches two branches.
    if (c >= 0x20 && c <= 0x3F) {
        group = 21;
        control = c - 0x20u;
        value = d;
        return true;
    }
    return false;
}

void ChannelSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                    std::uint32_t& control) {
    // Each block of 32 numbers holds four groups of eight, and the block number picks which eight
    // controls of the group are meant. Example: 45 gives k 13 and block 1, so group 17 and control
    // 5 + 8 = 13.
    const std::uint32_t k = number % 32;
    const std::uint32_t block = number / 32;
    group = 16 + k / 8;
    control = (k % 8) + 8 * block;
}

bool MiscSwitchToGroupAndControl(std::uint32_t number, std::uint32_t& group,
                                 std::uint32_t& control) {
    // The range is checked before indexing. The table's runs jump from 29 to 32, so 30 and 31 have
    // no run of their own.
    if (number >= kMiscSwitchCount || number == 30 || number == 31) {
        return false;
    }
    const TranslationInfo& row = translationInfo[number];
    group = row.group;
    control = row.ControlFor(number);
    return true;
}

bool KestrelSwitchRespondsToMIDI(std::uint32_t number) {
    return number < kMiscSwitchCount && kMiscSwitchRespondsToMIDI[number];
}

bool MessageIsKestrelIDRequest(const std::uint8_t* bytes, std::uint32_t length) {
    return Equals(bytes, length, Kestrel_IDReq_Command);
}

bool MessageIsKestrelIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version,
                             std::array<std::uint8_t, 4>& further) {
    // Layout: four header bytes, two version bytes at 4 and 5, four further bytes at 6 to 9, and
    // F7 at 10.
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
    value = SignedSevenBitValue(bytes[4]);
    return true;
}
