/*
 * Drives each unit's MIDI decoder with tables of raw messages and checks the control each one
 * yields, or its refusal. Every decoder returns an optional control event. From flattens that
 * event into Decoded, and ExpectTable compares the result with a Case row. The rows check the ok
 * flag, plus group, control, value and axis only when a control is expected. Further tests cover
 * the helpers that recognise identity, shuttle and LCD system-exclusive messages, and the Tundra
 * builders that write definitions into a caller's buffer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/units/KDSA_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW2_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KTR_Tundra_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"

namespace midi_message_decoders_test {
namespace {

// The reply and builder rows put this constant second, right after 0xF0.
constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
constexpr bool kRefused = false;
// The group that the KDSA decoder reports for a fader high byte that arrives on its own.
constexpr std::uint32_t kNoControlGroup = vnl::common::Index(vnl::common::ControlGroup::None);

struct Decoded {
    bool ok = false;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
    std::int32_t value = 0;
    std::uint32_t axis = 0;
};

// Refused rows give only bytes and kRefused; their other fields keep the default 0 and are never
// compared.
struct Case {
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
    std::int32_t value = 0;
    std::uint32_t axis = 0;
};

using Decoder = std::function<Decoded(const std::vector<std::uint8_t>&)>;

// ASSERT_EQ returns from this helper, so the first row whose ok flag differs skips the rest of its
// table. SCOPED_TRACE names the bytes of the failing row.
void ExpectTable(const Decoder& decode, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const Decoded d = decode(c.bytes);
        ASSERT_EQ(d.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(d.group, c.group);
            EXPECT_EQ(d.control, c.control);
            EXPECT_EQ(d.value, c.value);
            EXPECT_EQ(d.axis, c.axis);
        }
    }
}

// An empty optional becomes a Decoded whose ok flag is false and whose other fields are all 0.
Decoded From(const std::optional<ControlEvent>& event) {
    if (!event) {
        return {};
    }
    return {true, vnl::common::Index(event->group), event->control, event->value,
            AxisNumber(event->axis)};
}

// Casts the vector's size to the 32-bit length the decoders take.
std::uint32_t Size(const std::vector<std::uint8_t>& b) {
    return static_cast<std::uint32_t>(b.size());
}

Decoded Kestrel(const std::vector<std::uint8_t>& b) {
    return From(KestrelMsgToGroupControlAndValue(b.data(), Size(b)));
}

// The status number is passed through unchanged; FerruleStatusByteForStatus shows that 1 selects
// status byte 0x80 and 2 selects 0xB6.
Decoder Ferrule(std::uint32_t status) {
    return [status](const std::vector<std::uint8_t>& b) {
        return From(KTRFerruleMsgToGroupControlValueAndAxis(b.data(), Size(b), status));
    };
}

Decoded KD(const std::vector<std::uint8_t>& b) {
    return From(KDSAMessageToControlAndValue(b.data(), Size(b)));
}

// The standalone flag decides which message set the KDW decoders accept, as the attached and
// standalone tables show.
Decoder KDW(bool standalone) {
    return [standalone](const std::vector<std::uint8_t>& b) {
        return From(KDWSAMessageToControlAndValue(b.data(), Size(b), standalone));
    };
}

Decoder KDW2(bool standalone) {
    return [standalone](const std::vector<std::uint8_t>& b) {
        return From(KDW2MessageToControlAndValue(b.data(), Size(b), standalone));
    };
}

// Always decodes with the third argument set to true.
Decoded Ky(const std::vector<std::uint8_t>& b) {
    return From(TesselKyMessageToControlAndValue(b.data(), Size(b), true));
}

Decoded Tundra(const std::vector<std::uint8_t>& b) {
    return From(KTR_TundraMsgToGroupControlAndValue(b.data(), Size(b)));
}

// For relative values, 0x7F is 127 and 127 - 128 = -1, while 0x3F stays 63. Faders run from
// controller 0x20, which gives control 0, to 0x3F, which gives control 31, and they carry the raw
// data byte as value. The refusals cover controllers outside the known ranges, such as 0x40 and
// 0x67, just past the last relative one. They also cover another channel (0xBE), a note-on,
// messages of 2 or 4 bytes, a data byte with its top bit set (0x91) and empty input.
TEST(KestrelDecoder, MapsEveryKindOfMainUnitMessage) {
    ExpectTable(Kestrel, {
                             // channel-strip switches: press on even controllers
                             {{0xBF, 0x00, 0x05}, true, 16, 5, 1},
                             {{0xBF, 0x02, 0x45}, true, 16, 21, 1},
                             {{0xBF, 0x03, 0x2A}, true, 17, 10, 0},
                             {{0xBF, 0x01, 0x5F}, true, 19, 23, 0},
                             {{0xBF, 0x00, 0x70}, true, 18, 24, 1},
                             // touch
                             {{0xBF, 0x10, 0x07}, true, 20, 7, 1},
                             {{0xBF, 0x11, 0x07}, true, 20, 7, 0},
                             // miscellaneous switches through translationInfo
                             {{0xBF, 0x12, 0x00}, true, 5, 0, 1},
                             {{0xBF, 0x13, 0x08}, true, 2, 0, 0},
                             {{0xBF, 0x12, 0x11}, true, 0, 2, 1},
                             {{0xBF, 0x12, 0x14}, true, 15, 0, 1},
                             {{0xBF, 0x12, 0x15}, true, 14, 3, 1},
                             {{0xBF, 0x12, 0x16}, true, 14, 1, 1},
                             {{0xBF, 0x12, 0x17}, true, 14, 0, 1},
                             {{0xBF, 0x12, 0x18}, true, 14, 2, 1},
                             {{0xBF, 0x12, 0x1C}, true, 7, 3, 1},
                             {{0xBF, 0x12, 0x1D}, true, 15, 1, 1},
                             {{0xBF, 0x12, 0x27}, true, 8, 7, 1},
                             {{0xBF, 0x12, 0x37}, true, 13, 15, 1},
                             {{0xBF, 0x12, 0x38}, true, 1, 0, 1},
                             {{0xBF, 0x12, 0x3C}, true, 1, 4, 1},
                             {{0xBF, 0x12, 0x3D}, true, 14, 4, 1},
                             {{0xBF, 0x12, 0x1E}, kRefused},
                             {{0xBF, 0x12, 0x1F}, kRefused},
                             {{0xBF, 0x12, 0x3E}, kRefused},
                             // relative values: seven-bit two's complement
                             {{0xBF, 0x60, 0x01}, true, 4, 0, 1},
                             {{0xBF, 0x64, 0x7F}, true, 4, 4, -1},
                             {{0xBF, 0x65, 0x7F}, true, 1, 5, -1},
                             {{0xBF, 0x66, 0x40}, true, 1, 6, -64},
                             {{0xBF, 0x66, 0x3F}, true, 1, 6, 63},
                             // faders
                             {{0xBF, 0x20, 0x00}, true, 21, 0, 0},
                             {{0xBF, 0x3F, 0x7F}, true, 21, 31, 127},
                             // not a main-unit control message
                             {{0xBF, 0x40, 0x00}, kRefused},
                             {{0xBF, 0x67, 0x01}, kRefused},
                             {{0xBE, 0x12, 0x11}, kRefused},
                             {{0x9F, 0x12, 0x11}, kRefused},
                             {{0xBF, 0x12}, kRefused},
                             {{0xBF, 0x12, 0x11, 0x00}, kRefused},
                             {{0xBF, 0x12, 0x91}, kRefused},
                             {{}, kRefused},
                         });
}

// Numbers on both sides of each listed boundary are checked, as are values far out of range such
// as 1000.
TEST(KestrelDecoder, OnlySwitchesWithLampsRespondToMIDI) {
    for (std::uint32_t n : {0u, 7u, 15u, 20u, 25u, 29u, 32u, 39u, 56u, 60u}) {
        EXPECT_TRUE(KestrelSwitchRespondsToMIDI(n)) << n;
    }
    for (std::uint32_t n : {8u, 14u, 21u, 24u, 30u, 31u, 40u, 55u, 61u, 62u, 1000u}) {
        EXPECT_FALSE(KestrelSwitchRespondsToMIDI(n)) << n;
    }
}

// As on the main unit, the first byte after the status tells press (0x00) from release (0x01), and
// the encoders read seven-bit two's complement (0x7E is -2). Only controllers 0x11 and 0x17 report
// axis 1; 0x12 and 0x18 give the same group and control on axis 0. Messages on another status byte
// are refused even when the remaining bytes match.
TEST(FerruleDecoder, MapsSwitchesAndEncodersOfTheTrackballSection) {
    ExpectTable(Ferrule(2), {
                                {{0xB6, 0x00, 0x00}, true, 6, 0, 1},
                                {{0xB6, 0x01, 0x07}, true, 6, 7, 0},
                                {{0xB6, 0x00, 0x09}, true, 9, 0, 1},
                                {{0xB6, 0x00, 0x0D}, true, 9, 2, 1},
                                {{0xB6, 0x01, 0x08}, true, 10, 0, 0},
                                {{0xB6, 0x00, 0x0C}, true, 10, 2, 1},
                                {{0xB6, 0x00, 0x26}, true, 22, 0, 1},
                                {{0xB6, 0x00, 0x2B}, true, 22, 5, 1},
                                {{0xB6, 0x00, 0x0E}, kRefused},
                                {{0xB6, 0x00, 0x25}, kRefused},
                                {{0xB6, 0x00, 0x2C}, kRefused},
                                {{0xB6, 0x03, 0x01}, true, 3, 0, 1, 0},
                                {{0xB6, 0x08, 0x7F}, true, 3, 5, -1, 0},
                                {{0xB6, 0x10, 0x01}, true, 12, 0, 1, 0},
                                {{0xB6, 0x16, 0x7F}, true, 12, 2, -1, 0},
                                {{0xB6, 0x11, 0x7E}, true, 11, 0, -2, 1},
                                {{0xB6, 0x12, 0x02}, true, 11, 0, 2, 0},
                                {{0xB6, 0x17, 0x05}, true, 11, 2, 5, 1},
                                {{0xB6, 0x18, 0x05}, true, 11, 2, 5, 0},
                                {{0xB6, 0x02, 0x01}, kRefused},
                                {{0xB6, 0x09, 0x01}, kRefused},
                                {{0xB6, 0x19, 0x01}, kRefused},
                                {{0xBF, 0x00, 0x09}, kRefused},
                                {{0x80, 0x00, 0x09}, kRefused},
                                {{0xB6, 0x00}, kRefused},
                            });
}

// Selecting status 1 makes 0x80 the accepted status byte and refuses 0xB6, the byte that status 2
// accepts.
TEST(FerruleDecoder, MasterSectionSpeaksOnStatus80) {
    EXPECT_EQ(FerruleStatusByteForStatus(1), 0x80);
    EXPECT_EQ(FerruleStatusByteForStatus(2), 0xB6);
    ExpectTable(Ferrule(1), {
                                {{0x80, 0x00, 0x09}, true, 9, 0, 1},
                                {{0xB6, 0x00, 0x09}, kRefused},
                            });
}

// The rows fit controllers 0x46 to 0x4A picking groups 16 to 20, the low three bits of the channel
// picking the control (0xB8 gives 0), and any non-zero value reading as 1. For a fader, they fit
// twice the pending high byte plus the top bit of the low byte: 0x40 and 0x40 give 2 × 64 + 1 =
// 129. Once used, the high byte is gone, so the repeated low byte yields no fader value.
TEST(KDSADecoder, MapsStripSwitchesAndJoinsFaderBytes) {
    ExpectTable(KD, {
                        {{0xB3, 0x46, 0x7F}, true, 16, 3, 1},
                        {{0xB0, 0x47, 0x00}, true, 17, 0, 0},
                        {{0xB8, 0x48, 0x01}, true, 18, 0, 1},
                        {{0xB7, 0x49, 0x7F}, true, 19, 7, 1},
                        {{0xBA, 0x4A, 0x01}, true, 20, 2, 1},
                        // the high byte alone carries no control
                        {{0xB3, 0x07, 0x40}, true, kNoControlGroup, 3, 1},
                        {{0xB3, 0x27, 0x40}, true, 21, 3, 129},
                        {{0xB3, 0x27, 0x40}, true, kNoControlGroup, 3, 1},
                        {{0xB5, 0x07, 0x00}, true, kNoControlGroup, 5, 0},
                        {{0xB5, 0x27, 0x00}, true, 21, 5, 0},
                        {{0xB0, 0x45, 0x01}, kRefused},
                        {{0x90, 0x46, 0x7F}, kRefused},
                        {{0xB0, 0x46}, kRefused},
                    });
}

// Channels 1 and 2 keep separate pending high bytes: 0x10 then 0x00 give 32, and 0x7F then 0x40
// give 255. The high byte 0x01 sent on channel 9 joins the low byte on channel 1 to give 2 + 1 =
// 3.
TEST(KDSADecoder, KeepsAPendingHighBytePerChannel) {
    ExpectTable(KD, {
                        {{0xB1, 0x07, 0x10}, true, kNoControlGroup, 1, 1},
                        {{0xB2, 0x07, 0x7F}, true, kNoControlGroup, 2, 1},
                        {{0xB1, 0x27, 0x00}, true, 21, 1, 32},
                        {{0xB2, 0x27, 0x40}, true, 21, 2, 255},
                        // channel 9 shares strip 1's place
                        {{0xB9, 0x07, 0x01}, true, kNoControlGroup, 1, 1},
                        {{0xB1, 0x27, 0x40}, true, 21, 1, 3},
                    });
}

// Controller 0x49 on channels 2 and 10 gives the same LCD button, control 2 of group 23, while the
// KD strip switches still decode. Controller 0x4C, an encoder on the KDW2, is refused here.
TEST(KDWDecoder, StandaloneAddsLCDButtonsToTheKDMessages) {
    ExpectTable(KDW(true), {
                               {{0xB2, 0x49, 0x7F}, true, 23, 2, 1},
                               {{0xBA, 0x49, 0x00}, true, 23, 2, 0},
                               {{0xB2, 0x46, 0x7F}, true, 16, 2, 1},
                               {{0xB2, 0x4C, 0x01}, kRefused},
                               {{0x92, 0x49, 0x7F}, kRefused},
                           });
}

// Unlike the main unit, controllers 0x12 and 0x60 are refused, as is the same switch message on
// channel 1.
TEST(KDWDecoder, AttachedUsesChannel16) {
    ExpectTable(KDW(false), {
                                {{0xBF, 0x00, 0x05}, true, 16, 5, 1},
                                {{0xBF, 0x01, 0x0A}, true, 17, 2, 0},
                                {{0xBF, 0x00, 0x12}, true, 18, 2, 1},
                                {{0xBF, 0x01, 0x1A}, true, 23, 2, 0},
                                {{0xBF, 0x00, 0x20}, kRefused},
                                {{0xBF, 0x10, 0x0B}, true, 20, 3, 1},
                                {{0xBF, 0x02, 0x0B}, true, 20, 3, 0},
                                {{0xBF, 0x11, 0x03}, true, 20, 3, 0},
                                {{0xBF, 0x20, 0x55}, true, 21, 0, 0x55},
                                {{0xBF, 0x5F, 0x01}, true, 21, 7, 1},
                                {{0xBF, 0x12, 0x01}, kRefused},
                                {{0xBF, 0x60, 0x01}, kRefused},
                                {{0xB0, 0x00, 0x05}, kRefused},
                            });
}

// Controller 0x4C is an encoder read as seven-bit two's complement (0x7F is -1), and 0x4B is its
// switch. Channel 12 (0xBC) gives control 4, like channel 4. Controller 0x4D, just past the
// encoder, is refused.
TEST(KDW2Decoder, AddsEncodersAndTheirSwitches) {
    ExpectTable(KDW2(true), {
                                {{0xB4, 0x4C, 0x7F}, true, 29, 4, -1},
                                {{0xB4, 0x4C, 0x05}, true, 29, 4, 5},
                                {{0xBC, 0x4B, 0x7F}, true, 30, 4, 1},
                                {{0xB4, 0x4B, 0x00}, true, 30, 4, 0},
                                {{0xB4, 0x49, 0x7F}, true, 23, 4, 1},
                                {{0xB4, 0x48, 0x7F}, true, 18, 4, 1},
                                {{0xB4, 0x4D, 0x7F}, kRefused},
                            });
    // Without standalone, the channel-4 encoder still decodes, and so does a channel-16 switch.
    ExpectTable(KDW2(false), {
                                 {{0xB4, 0x4C, 0x01}, true, 29, 4, 1},
                                 {{0xBF, 0x00, 0x05}, true, 16, 5, 1},
                             });
}

// Between the second byte and the status, the rows fit the second byte telling press (0x00) from
// release (0x01), with 0x02 refused. The third byte indexes into five button groups with gaps
// between them: 0x00 to 0x17 map straight to group 24, while 0x18, 0x20 and 0x43 are refused.
// Channel 16 (0x8F) decodes like channel 1, but a note-on is refused.
TEST(TesselKyDecoder, MapsNoteOffsToItsButtonGroups) {
    ExpectTable(Ky, {
                        {{0x80, 0x00, 0x05}, true, 24, 5, 1},
                        {{0x80, 0x01, 0x17}, true, 24, 23, 0},
                        {{0x80, 0x00, 0x18}, kRefused},
                        {{0x80, 0x00, 0x20}, kRefused},
                        {{0x80, 0x00, 0x28}, true, 25, 0, 1},
                        {{0x80, 0x00, 0x29}, true, 25, 1, 1},
                        {{0x80, 0x00, 0x31}, true, 25, 9, 1},
                        {{0x80, 0x00, 0x32}, true, 26, 0, 1},
                        {{0x80, 0x00, 0x39}, true, 26, 7, 1},
                        {{0x80, 0x00, 0x3A}, true, 27, 0, 1},
                        {{0x80, 0x01, 0x3E}, true, 27, 4, 0},
                        {{0x80, 0x00, 0x3F}, true, 28, 0, 1},
                        {{0x80, 0x00, 0x42}, true, 28, 3, 1},
                        {{0x80, 0x00, 0x43}, kRefused},
                        {{0x8F, 0x00, 0x05}, true, 24, 5, 1},
                        {{0x80, 0x02, 0x05}, kRefused},
                        {{0x90, 0x00, 0x05}, kRefused},
                        {{0x80, 0x00}, kRefused},
                    });
}

// On 0xBC, the rows fit each pair of controllers forming one group starting at 30: 0x00 presses in
// group 30, 0x03 releases in group 31 and 0x04 presses in group 32, while 0x06 is refused.
// Encoders on 0xBB read seven-bit two's complement.
TEST(KTRTundraDecoder, MapsSwitchesAndEncoders) {
    ExpectTable(Tundra, {
                            {{0xBC, 0x00, 0x05}, true, 30, 5, 1, 0},
                            {{0xBC, 0x03, 0x02}, true, 31, 2, 0, 0},
                            {{0xBC, 0x04, 0x01}, true, 32, 1, 1, 0},
                            {{0xBC, 0x06, 0x01}, kRefused},
                            {{0xBB, 0x05, 0x7F}, true, 33, 5, -1, 0},
                            {{0xBB, 0x2A, 0x01}, true, 34, 10, 1, 0},
                            {{0xBB, 0x33, 0x01}, true, 35, 9, 1, 1},
                            {{0xBB, 0x12, 0x7E}, true, 35, 1, -2, 0},
                            {{0xBF, 0x00, 0x05}, kRefused},
                        });
    // Whether a switch responds depends on both the status byte and the number: 4 responds on 0xBC
    // but not on 0xBB.
    EXPECT_TRUE(KTR_TundraSwitchRespondsToMIDI(0xBC, 4));
    EXPECT_TRUE(KTR_TundraSwitchRespondsToMIDI(0xBC, 5));
    EXPECT_FALSE(KTR_TundraSwitchRespondsToMIDI(0xBC, 3));
    EXPECT_FALSE(KTR_TundraSwitchRespondsToMIDI(0xBB, 4));
}

// Each builder returns the number of bytes it wrote, and both messages fill the 8-byte buffer
// exactly from 0xF0 to 0xF7. The buffer is reused between calls, but each call overwrites all 8
// bytes, so each whole-array comparison checks only that call.
TEST(KTRTundraBuilders, WriteDefinitionsWithinTheCapacity) {
    std::array<std::uint8_t, 8> buffer{};
    ASSERT_EQ(KTR_Tundra_GetScreenDefMessage(10, 3, buffer.data(), 8), 8u);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{0xF0, MFR, 0x25, 0x51, 0x12, 0x01, 0x03, 0xF7}));
    ASSERT_EQ(KTR_Tundra_GetLineDefMessage(1, 2, 1, buffer.data(), 8), 8u);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{0xF0, MFR, 0x25, 0x51, 0x01, 0x02, 0x41, 0xF7}));
    // A capacity one byte short of the message gives 0 rather than a partial message.
    EXPECT_EQ(KTR_Tundra_GetLineDefMessage(1, 2, 1, buffer.data(), 7), 0u);
}

struct Reply {
    std::vector<std::uint8_t> bytes;
    bool ok;
    float version = 0;
};

// Across the Kestrel, KDSA and Ky replies, the expected versions read byte 4 as the whole part and
// byte 5 as hundredths: 0x16 is 22, so 0x01 0x16 gives 1.22, 0x14 gives 1.20, and 0x02 0x05 gives
// 2.05.
TEST(IdentityReplies, AreRecognisedOnlyInTheirExactForm) {
    // The accepted reply is 11 bytes long, with four further bytes before 0xF7. The same reply one
    // byte short is refused, as is the same layout with another byte in place of MFR, and so is
    // the KDSA reply.
    const std::vector<Reply> kestrel{
        {{0xF0, MFR, 0x25, 0x03, 0x01, 0x16, 0x0A, 0x0B, 0x0C, 0x0D, 0xF7}, true, 1.22f},
        {{0xF0, MFR, 0x25, 0x03, 0x01, 0x16, 0x0A, 0x0B, 0x0C, 0xF7}, false},
        {{0xF0, 0x7E, 0x25, 0x03, 0x01, 0x16, 0x0A, 0x0B, 0x0C, 0x0D, 0xF7}, false},
        {{0xF0, MFR, 0x26, 0x01, 0x01, 0x16, 0xF7}, false},
    };
    for (const Reply& r : kestrel) {
        float version = 0;
        // Zero-filled; it is compared only when the reply is accepted, and must then hold the four
        // bytes that follow the version.
        std::array<std::uint8_t, 4> further{};
        SCOPED_TRACE(::testing::PrintToString(r.bytes));
        ASSERT_EQ(MessageIsKestrelIDReply(
                      r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()), version, further),
                  r.ok);
        if (r.ok) {
            EXPECT_FLOAT_EQ(version, r.version);
            EXPECT_EQ(further, (std::array<std::uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
        }
    }

    // The KDSA reply is 7 bytes long and must end in 0xF7. A wrong last byte, an extra byte, and
    // the Ky-shaped reply are all refused.
    const std::vector<Reply> kd{
        {{0xF0, MFR, 0x26, 0x01, 0x01, 0x16, 0xF7}, true, 1.22f},
        {{0xF0, MFR, 0x26, 0x01, 0x01, 0x14, 0xF7}, true, 1.20f},
        {{0xF0, MFR, 0x26, 0x01, 0x01, 0x16, 0x00}, false},
        {{0xF0, MFR, 0x26, 0x01, 0x01, 0x16, 0x00, 0xF7}, false},
        {{0xF0, MFR, 0x2D, 0x08, 0x01, 0x16, 0xF7}, false},
    };
    for (const Reply& r : kd) {
        float version = 0;
        SCOPED_TRACE(::testing::PrintToString(r.bytes));
        ASSERT_EQ(MessageIsKDSAIDReply(r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()),
                                       version),
                  r.ok);
        if (r.ok) {
            EXPECT_FLOAT_EQ(version, r.version);
        }
    }

    float version = 0;
    const std::vector<std::uint8_t> ky{0xF0, MFR, 0x2D, 0x08, 0x02, 0x05, 0xF7};
    ASSERT_TRUE(MessageIsTesselKyIDReply(ky.data(), 7, version));
    EXPECT_FLOAT_EQ(version, 2.05f);
    // The same Ky bytes with a length of 6, which cuts off the closing 0xF7, are refused.
    EXPECT_FALSE(MessageIsTesselKyIDReply(ky.data(), 6, version));
}

TEST(IdentityRequest, IsExactlyTheFiveByteCommand) {
    const std::vector<std::uint8_t> request{0xF0, MFR, 0x25, 0x03, 0xF7};
    EXPECT_TRUE(MessageIsKestrelIDRequest(request.data(), 5));
    // A length shorter than the command is refused, and so is a different fourth byte.
    EXPECT_FALSE(MessageIsKestrelIDRequest(request.data(), 4));
    const std::vector<std::uint8_t> other{0xF0, MFR, 0x25, 0x04, 0xF7};
    EXPECT_FALSE(MessageIsKestrelIDRequest(other.data(), 5));
}

// The value is the byte just before 0xF7, read as seven-bit two's complement: 0x7E is 126 and 126
// - 128 = -2.
TEST(ShuttleReply, CarriesASignedValueBeforeTheEnd) {
    std::int32_t value = 0;
    const std::vector<std::uint8_t> reply{0xF0, MFR, 0x25, 0x0F, 0x7E, 0xF7};
    ASSERT_TRUE(MessageIsKestrelShuttleReply(reply.data(), 6, value));
    EXPECT_EQ(value, -2);
    const std::vector<std::uint8_t> unterminated{0xF0, MFR, 0x25, 0x0F, 0x7E, 0x00};
    // The message must end in 0xF7 at the given length; a length of 5 over the good reply fails in
    // the same way.
    EXPECT_FALSE(MessageIsKestrelShuttleReply(unterminated.data(), 6, value));
    EXPECT_FALSE(MessageIsKestrelShuttleReply(reply.data(), 5, value));
}

// The standalone flag selects the header: the 0x26 0x04 message is accepted only when standalone,
// and the 0x25 0x4F message only when attached. The acknowledgement shares the standalone header,
// so it counts as an LCD command, but it is not screen data.
TEST(LCDCommands, RecogniseHeadersAndScreenData) {
    const std::vector<std::uint8_t> kdwStandalone{0xF0, MFR, 0x26, 0x04, 0x02, 0x03, 0x00, 0xF7};
    const std::vector<std::uint8_t> kdwAck{0xF0, MFR, 0x26, 0x04, 0x00, 0x07, 0x01, 0xF7};
    const std::vector<std::uint8_t> kdwAttached{0xF0, MFR, 0x25, 0x4F, 0x02, 0x03, 0x00, 0xF7};
    EXPECT_TRUE(MessageIsKDWLCDCommand(kdwStandalone.data(), 8, true));
    EXPECT_FALSE(MessageIsKDWLCDCommand(kdwStandalone.data(), 8, false));
    EXPECT_TRUE(MessageIsKDWLCDCommand(kdwAttached.data(), 8, false));
    EXPECT_TRUE(MessageIsKDWScreenData(kdwStandalone.data(), 8, true));
    EXPECT_TRUE(MessageIsKDWLCDCommand(kdwAck.data(), 8, true));
    EXPECT_FALSE(MessageIsKDWScreenData(kdwAck.data(), 8, true));
    EXPECT_TRUE(MessageIsKDWScreenData(kdwAttached.data(), 8, false));
    // A length too short to hold the header is refused even though the bytes match.
    EXPECT_FALSE(MessageIsKDWScreenData(kdwStandalone.data(), 5, true));

    const std::vector<std::uint8_t> ky{0xF0, MFR, 0x2D, 0x04, 0x05, 0x03, 0x00, 0xF7};
    const std::vector<std::uint8_t> kyDef{0xF0, MFR, 0x2D, 0x04, 0x05, 0x01, 0x41, 0xF7};
    // The Ky messages are accepted with either standalone setting. The definition message is an
    // LCD button command but not screen data.
    for (bool standalone : {true, false}) {
        EXPECT_TRUE(MessageIsKyLCDButtonDisplayCommand(ky.data(), 8, standalone));
        EXPECT_TRUE(MessageIsKyScreenData(ky.data(), 8, standalone));
        EXPECT_TRUE(MessageIsKyLCDButtonDisplayCommand(kyDef.data(), 8, standalone));
        EXPECT_FALSE(MessageIsKyScreenData(kyDef.data(), 8, standalone));
    }
    // A KDW LCD message is not taken as a Ky command, so the two headers do not overlap.
    EXPECT_FALSE(MessageIsKyLCDButtonDisplayCommand(kdwStandalone.data(), 8, true));
    EXPECT_FALSE(MessageIsKyScreenData(ky.data(), 5, true));
}

}  // namespace
}  // namespace midi_message_decoders_test
