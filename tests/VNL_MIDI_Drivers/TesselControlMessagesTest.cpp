/*
 * Checks the message tables of Tessel_Driver_Constants: the feedback message built for a group,
 * control and value, the raw message with its placeholders, and the flagged incoming message. The
 * constants read the standalone mode through a lambda on every call, so a test switches units just
 * by assigning `mode` between calls. Each case is built into a buffer of fixed capacity through
 * Build, and the returned Built keeps both the call's result and the bytes written, so "written
 * but not to be sent" can be told apart from "nothing written". Incoming messages are then fed to
 * the per-unit parsers to show they decode back to the same group, control and value. Button and
 * trackball colour messages, the mode-from-flags order and the fixed limits are covered too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/TranslationInfo.h"
#include "VNL_MIDI_Drivers/core/base/units/KDSA_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW2_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"
#include "tests/VNL_MIDI_Drivers/GuardedBuild.h"

namespace {

using namespace vnl::driver_tests;

// The three builders differ only in which table call they wrap; capacity defaults to 64, and
// ShortBuffersGetNothing passes smaller ones to reach the too-short paths.
class DeviceMessagesTest : public ::testing::Test {
  protected:
    Built Outgoing(std::uint32_t group, std::uint32_t control, std::int32_t value,
                   std::uint32_t capacity = 64) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.ControlAndGroupToOutgoingMIDIMessage(group, control, value, buffer,
                                                                  length, true);
        });
    }
    Built Raw(std::uint32_t group, std::uint32_t control, std::uint32_t capacity = 64) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.ControlAndGroupToRawMessage(group, control, buffer, length);
        });
    }
    Built Incoming(std::uint32_t group, std::uint32_t control, std::int32_t value,
                   std::uint32_t capacity = 64) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.ControlAndGroupToIncomingMIDIMessage(group, control, value, buffer,
                                                                  length);
        });
    }

    // Read by the lambda below at each call, never copied into the constants;
    // ModeIsReadAtEveryCall depends on this.
    StandaloneMode mode = StandaloneMode::None;
    // The lambda captures `this`, so the constants must not outlive the fixture that holds them.
    Tessel_Driver_Constants constants{[this] { return mode; }};
};

struct ControlCase {
    std::uint32_t group;
    std::uint32_t control;
    std::int32_t value;
    bool result;
    Bytes bytes;
};

// Each case is labelled with its group, control and value through SCOPED_TRACE, so a failure
// inside the loop names the row that failed.
void ExpectCases(const std::vector<ControlCase>& cases,
                 const std::function<Built(const ControlCase&)>& build) {
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "group " << c.group << " control " << c.control << " value " << c.value);
        const Built built = build(c);
        // Result and bytes are checked separately: false with bytes present means a row exists but
        // is not to be sent, and false with no bytes means nothing was written.
        EXPECT_EQ(built.result, c.result);
        EXPECT_EQ(built.bytes, c.bytes);
    }
}

TEST_F(DeviceMessagesTest, MainUnitFeedbackComesFromTheOutgoingTable) {
    // Main-unit mode (None). Rows past the filled ones (control 32) and groups past the tables
    // (23, 31) give no bytes, while empty rows inside the tables still write their three zero
    // bytes.
    ExpectCases(
        {
            {0, 2, 1, true, {0xBF, 0x12, 0x11}},
            {0, 2, 0, true, {0xBF, 0x13, 0x11}},
            {1, 0, 1, true, {0xBF, 0x12, 0x38}},
            {1, 5, 1, false, {0xBF, 0x12, 0x65}},
            {2, 6, 1, false, {0xBF, 0x12, 0x0E}},
            {3, 0, 200, false, {0xB6, 0x03, 0x48}},
            {4, 4, -1, false, {0xBF, 0x64, 0x7F}},
            {5, 7, 0, true, {0xBF, 0x13, 0x07}},
            {6, 3, 1, true, {0xF0, MFR, 0x25, 0x55, 0x03, 0x03, 0x00, 0xF7}},
            {6, 3, 0, true, {0xF0, MFR, 0x25, 0x55, 0x03, 0x03, 0x01, 0xF7}},
            {7, 3, 1, true, {0xBF, 0x12, 0x1C}},
            {8, 0, 1, true, {0xBF, 0x12, 0x20}},
            {9, 1, 1, true, {0xF0, MFR, 0x25, 0x55, 0x03, 0x0C, 0x00, 0xF7}},
            {10, 2, 0, true, {0xF0, MFR, 0x25, 0x55, 0x03, 0x11, 0x01, 0xF7}},
            {11, 1, 5, false, {0xB6, 0x14, 0x05}},
            {12, 2, 3, false, {0xB6, 0x16, 0x03}},
            {13, 15, 1, false, {0xBF, 0x12, 0x37}},
            {14, 0, 1, true, {0xBF, 0x12, 0x17}},
            {14, 3, 1, false, {0xBF, 0x12, 0x15}},
            {15, 1, 1, true, {0xBF, 0x12, 0x1D}},
            {16, 9, 1, true, {0xBF, 0x00, 0x21}},
            {16, 31, 0, true, {0xBF, 0x01, 0x67}},
            {17, 0, 1, true, {0xBF, 0x00, 0x08}},
            {18, 8, 1, true, {0xBF, 0x00, 0x30}},
            {19, 31, 1, true, {0xBF, 0x00, 0x7F}},
            {20, 3, 1, false, {0xBF, 0x10, 0x03}},
            {20, 3, 0, false, {0xBF, 0x11, 0x03}},
            {21, 31, 127, true, {0xBF, 0x3F, 0x7F}},
            {21, 0, 200, true, {0xBF, 0x20, 0x48}},
            // empty rows: three zero bytes, nothing to send
            {22, 0, 1, false, {0x00, 0x00, 0x00}},
            {0, 5, 1, false, {0x00, 0x00, 0x00}},
            // outside the filled rows, and outside the tables
            {0, 32, 1, false, {}},
            {23, 0, 1, false, {}},
            {31, 0, 1, false, {}},
            {0, 240, 1, false, {}},
        },
        [this](const ControlCase& c) { return Outgoing(c.group, c.control, c.value); });
}

// Each standalone mode builds the groups it has rules for on its own, and falls back to the main
// table for the rest. For example, in KD mode (0, 2, 1) gives the same three bytes the main-unit
// test expects. Some values come out as two 3-byte messages: (21, 10, 255) writes six bytes.
TEST_F(DeviceMessagesTest, StandaloneUnitsUseTheirRulesAndFallBackToTheTable) {
    mode = StandaloneMode::KD;
    ExpectCases(
        {
            {21, 10, 255, true, {0xB2, 0x07, 0x7F, 0xB2, 0x27, 0x40}},
            {21, 3, 128, true, {0xB3, 0x07, 0x40, 0xB3, 0x27, 0x00}},
            {16, 3, 1, true, {0xB3, 0x46, 0x7F}},
            {19, 9, 0, true, {0xB1, 0x49, 0x00}},
            // the unit does not take touch lamps: the table row, not to be sent
            {20, 1, 1, false, {0xBF, 0x10, 0x01}},
            {23, 0, 1, false, {}},
            {0, 2, 1, true, {0xBF, 0x12, 0x11}},
        },
        [this](const ControlCase& c) { return Outgoing(c.group, c.control, c.value); });

    // Group 29 has a rule only under KDW2 (next block), so under KDW it gives false with nothing
    // written.
    mode = StandaloneMode::KDW;
    ExpectCases({{23, 2, 1, true, {0xB2, 0x49, 0x7F}},
                 {17, 2, 1, true, {0xB2, 0x47, 0x7F}},
                 {29, 0, 1, false, {}}},
                [this](const ControlCase& c) { return Outgoing(c.group, c.control, c.value); });

    mode = StandaloneMode::KDW2;
    ExpectCases({{29, 1, -1, true, {0xB1, 0x4C, 0x7F}},
                 {30, 1, 1, true, {0xB1, 0x4B, 0x7F}},
                 {23, 0, 0, true, {0xB0, 0x49, 0x00}},
                 {17, 0, 1, true, {0xB0, 0x47, 0x7F}}},
                [this](const ControlCase& c) { return Outgoing(c.group, c.control, c.value); });

    mode = StandaloneMode::Ky;
    ExpectCases(
        {
            {24, 25, 9, true, {0xF0, MFR, 0x2D, 0x04, 0x01, 0x00, 0x09, 0x09, 0xF7}},
            {25, 1, 1, true, {0xF0, MFR, 0x2D, 0x03, 0x29, 0x00, 0xF7}},
            {26, 2, 0, true, {0xF0, MFR, 0x2D, 0x03, 0x34, 0x01, 0xF7}},
            {27, 0, 1, false, {}},
            {16, 0, 1, true, {0xBF, 0x00, 0x00}},
        },
        [this](const ControlCase& c) { return Outgoing(c.group, c.control, c.value); });
}

// Raw messages keep placeholder bytes where the value would go. The edge cases differ from
// Outgoing: (0, 32) gives true with no bytes here, but false with no bytes there. Under KD, (0, 2)
// writes nothing, while under Ky it still gives the main-table row.
TEST_F(DeviceMessagesTest, RawMessagesKeepTheirPlaceholders) {
    const auto raw = [this](const ControlCase& c) { return Raw(c.group, c.control); };
    ExpectCases({{0, 2, 0, true, {0xBF, 0xF4, 0x11}},
                 {3, 0, 0, true, {0xB6, 0x03, 0xF1}},
                 {6, 0, 0, true, {0xF0, MFR, 0x25, 0x55, 0x03, 0x00, 0xF4, 0xF7}},
                 {0, 32, 0, true, {}},
                 {31, 0, 0, false, {}}},
                raw);
    mode = StandaloneMode::KD;
    ExpectCases({{21, 2, 0, true, {0xB2, 0x07, 0xFA, 0xB2, 0x27, 0xFB}},
                 {16, 0, 0, true, {0xB0, 0x46, 0xF4}},
                 {20, 0, 0, false, {}},
                 {0, 2, 0, false, {}}},
                raw);
    mode = StandaloneMode::KDW2;
    ExpectCases({{29, 3, 0, true, {0xB3, 0x4C, 0xF1}},
                 {30, 3, 0, true, {0xB3, 0x4B, 0xF4}},
                 {23, 1, 0, true, {0xB1, 0x49, 0xF4}}},
                raw);
    mode = StandaloneMode::Ky;
    ExpectCases({{0, 2, 0, true, {0xBF, 0xF4, 0x11}}}, raw);
}

// Every 3-byte message gets one flag byte in front of it. A two-message control such as (21, 2)
// under KD therefore takes eight bytes, with a flag before each half. Under Ky the flag byte and
// the message form are the unit's own.
TEST_F(DeviceMessagesTest, IncomingMessagesAreFlagged) {
    const auto incoming = [this](const ControlCase& c) {
        return Incoming(c.group, c.control, c.value);
    };
    ExpectCases({{0, 2, 1, true, {0x0B, 0xBF, 0x12, 0x11}},
                 {3, 0, -1, false, {0x0B, 0xB6, 0x03, 0x7F}},
                 {20, 9, 1, false, {0x0B, 0xBF, 0x10, 0x01}},
                 {6, 1, 1, true, {0x0B, 0xB6, 0x00, 0x01}},
                 {22, 0, 1, false, {0x0B, 0xB6, 0x00, 0x26}},
                 {0, 32, 1, false, {}}},
                incoming);
    mode = StandaloneMode::KD;
    ExpectCases({{21, 2, 129, true, {0x0B, 0xB2, 0x07, 0x40, 0x0B, 0xB2, 0x27, 0x40}},
                 {20, 1, 1, true, {0x0B, 0xB1, 0x4A, 0x7F}},
                 {0, 2, 1, false, {}}},
                incoming);
    mode = StandaloneMode::Ky;
    ExpectCases({{25, 1, 1, true, {0x08, 0x80, 0x00, 0x29}},
                 {24, 30, 0, true, {0x08, 0x80, 0x01, 0x06}},
                 // built, but not reported as a message to send
                 {27, 0, 1, false, {0x08, 0x80, 0x00, 0x3A}},
                 {28, 5, 0, false, {0x08, 0x80, 0x01, 0x40}},
                 {16, 0, 1, false, {}}},
                incoming);
}

// What the unit would send must decode back to the same control.
TEST_F(DeviceMessagesTest, MainUnitIncomingRowsDecodeToTheirControls) {
    // Covers every group from 0 through 22 and all 32 controls. Groups 3, 4, 11 and 12 are
    // relative, so they are tried with the signed values 5 and -3, and every other group is tried
    // with 0 and 1.
    for (std::uint32_t group = 0; group <= 22; ++group) {
        for (std::uint32_t control = 0; control < 32; ++control) {
            if (group == 1 && (control == 5 || control == 6)) {
                continue;  // jog and shuttle rows have the lamp form
            }
            const bool relative = group == 3 || group == 4 || group == 11 || group == 12;
            for (std::int32_t value :
                 relative ? std::vector<std::int32_t>{5, -3} : std::vector<std::int32_t>{0, 1}) {
                const Built built = Incoming(group, control, value);
                // Only a single flagged message whose status byte is nonzero is decoded; anything
                // else is an empty row.
                if (built.bytes.size() != 4 || built.bytes[1] == 0) {
                    continue;  // empty row
                }
                SCOPED_TRACE(::testing::Message() << "group " << group << " control " << control);
                // The offset of one skips the flag byte. The Kestrel parser is tried first, and
                // the Ferrule parser only when the Kestrel parser declines.
                const std::uint8_t* message = built.bytes.data() + 1;
                auto decoded = KestrelMsgToGroupControlAndValue(message, 3);
                if (!decoded) {
                    decoded = KTRFerruleMsgToGroupControlValueAndAxis(message, 3, 2);
                }
                ASSERT_TRUE(decoded);
                EXPECT_EQ(vnl::common::Index(decoded->group), group);
                // Group 20 decodes its controls modulo 8, so control 9 comes back as 1, matching
                // the incoming row (20, 9) checked earlier.
                EXPECT_EQ(decoded->control, group == 20 ? control % 8 : control);
                EXPECT_EQ(decoded->value, value);
            }
        }
    }
}

TEST_F(DeviceMessagesTest, StandaloneIncomingMessagesDecodeToTheirControls) {
    struct Control {
        StandaloneMode mode;
        std::uint32_t group, control;
        std::int32_t value;
    };
    // On the KDW units the LCD buttons take the select buttons' controller.
    for (const Control& k :
         {Control{StandaloneMode::KD, 19, 7, 1}, Control{StandaloneMode::KD, 21, 5, 200},
          Control{StandaloneMode::KDW2, 16, 3, 1}, Control{StandaloneMode::KDW2, 18, 7, 0},
          Control{StandaloneMode::KDW2, 20, 2, 1}, Control{StandaloneMode::KDW2, 21, 5, 1},
          Control{StandaloneMode::KDW2, 23, 1, 1}, Control{StandaloneMode::KDW2, 29, 6, -4},
          Control{StandaloneMode::KDW2, 30, 6, 1}}) {
        SCOPED_TRACE(::testing::Message() << "group " << k.group);
        mode = k.mode;
        const Built built = Incoming(k.group, k.control, k.value);
        ASSERT_TRUE(built.result);
        std::optional<ControlEvent> decoded;
        // Each 4-byte flagged chunk must decode on its own. Only the last one is compared, so with
        // KD (21, 5, 200) it is the second half that has to carry the group, control and full
        // value.
        for (std::size_t at = 0; at < built.bytes.size(); at += 4) {
            const std::uint8_t* message = built.bytes.data() + at + 1;
            decoded = k.mode == StandaloneMode::KD ? KDSAMessageToControlAndValue(message, 3)
                                                   : KDW2MessageToControlAndValue(message, 3, true);
            ASSERT_TRUE(decoded);
        }
        EXPECT_EQ(vnl::common::Index(decoded->group), k.group);
        EXPECT_EQ(decoded->control, k.control);
        EXPECT_EQ(decoded->value, k.value);
    }

    mode = StandaloneMode::Ky;
    for (const Control& k :
         {Control{mode, 24, 23, 1}, Control{mode, 25, 9, 0}, Control{mode, 26, 7, 1},
          Control{mode, 27, 4, 1}, Control{mode, 28, 3, 0}}) {
        SCOPED_TRACE(::testing::Message() << "group " << k.group);
        const Built built = Incoming(k.group, k.control, k.value);
        // Ky controls are always a single flagged message, so exactly four bytes are expected.
        ASSERT_EQ(built.bytes.size(), 4u);
        const auto decoded = TesselKyMessageToControlAndValue(built.bytes.data() + 1, 3, true);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(vnl::common::Index(decoded->group), k.group);
        EXPECT_EQ(decoded->control, k.control);
        EXPECT_EQ(decoded->value, k.value);
    }
}

// Each capacity is one byte short of what the message needs. Outgoing (0, 2) needs 3 and gets 2,
// (6, 0) needs 8 and gets 7, and Incoming (0, 2) needs 4 and gets 3. Under KD, (21, 0) needs 6
// bytes outgoing and 8 incoming, so capacity 8 is the first one that succeeds.
TEST_F(DeviceMessagesTest, ShortBuffersGetNothing) {
    EXPECT_EQ(Outgoing(0, 2, 1, 2).bytes, Bytes{});
    EXPECT_FALSE(Outgoing(0, 2, 1, 2).result);
    EXPECT_FALSE(Outgoing(6, 0, 1, 7).result);
    EXPECT_FALSE(Raw(6, 0, 7).result);
    EXPECT_FALSE(Incoming(0, 2, 1, 3).result);
    mode = StandaloneMode::KD;
    EXPECT_FALSE(Outgoing(21, 0, 1, 5).result);
    EXPECT_FALSE(Incoming(21, 0, 1, 7).result);
    EXPECT_TRUE(Incoming(21, 0, 1, 8).result);
}

// The same call flips between the KD rule and the main table as `mode` changes, with nothing
// cached between calls.
TEST_F(DeviceMessagesTest, ModeIsReadAtEveryCall) {
    EXPECT_EQ(Outgoing(16, 0, 1).bytes, (Bytes{0xBF, 0x00, 0x00}));
    mode = StandaloneMode::KD;
    EXPECT_EQ(Outgoing(16, 0, 1).bytes, (Bytes{0xB0, 0x46, 0x7F}));
    mode = StandaloneMode::None;
    EXPECT_EQ(Outgoing(16, 0, 1).bytes, (Bytes{0xBF, 0x00, 0x00}));
}

// When more than one flag is set, the first in the order KD, KDW, KDW2, Ky decides the mode. For
// example, all four set gives KD, and KDW2 with Ky gives KDW2.
TEST(StandaloneModeFlags, FirstInTheOrderKDKDWKDW2KyWins) {
    struct Case {
        bool kd, kdw, kdw2, ky;
        StandaloneMode mode;
    };
    for (const Case& c : {
             Case{false, false, false, false, StandaloneMode::None},
             Case{true, false, false, false, StandaloneMode::KD},
             Case{false, true, false, false, StandaloneMode::KDW},
             Case{false, false, true, false, StandaloneMode::KDW2},
             Case{false, false, false, true, StandaloneMode::Ky},
             Case{true, true, true, true, StandaloneMode::KD},
             Case{false, true, false, true, StandaloneMode::KDW},
             Case{false, false, true, true, StandaloneMode::KDW2},
         }) {
        EXPECT_EQ(StandaloneModeFromFlags(c.kd, c.kdw, c.kdw2, c.ky), c.mode);
    }
}

// Colour messages exist only for KDW group 23 and Ky group 24; the mode None and the other group
// are refused. Capacity 8 is one short of the 9-byte message.
TEST_F(DeviceMessagesTest, LCDButtonColours) {
    const auto colour = [this](std::uint32_t group, std::uint32_t control,
                               std::uint32_t capacity = 255) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.GetButtonColorMessage(group, control, 5, 9, buffer, length);
        });
    };
    EXPECT_FALSE(colour(23, 2).result);
    mode = StandaloneMode::KDW;
    EXPECT_EQ(colour(23, 2).bytes, (Bytes{0xF0, MFR, 0x26, 0x04, 0x02, 0x00, 0x05, 0x09, 0xF7}));
    EXPECT_FALSE(colour(23, 2, 8).result);
    EXPECT_FALSE(colour(24, 2).result);
    mode = StandaloneMode::Ky;
    EXPECT_EQ(colour(24, 30).bytes, (Bytes{0xF0, MFR, 0x2D, 0x04, 0x06, 0x00, 0x05, 0x09, 0xF7}));
    EXPECT_FALSE(colour(23, 2).result);
}

// Trackball 1 with bits 0x01 comes out as two 8-byte messages, one per colour bit. The first
// decodes to bit 1 lit and the second to bit 2 unlit. A 15-byte buffer, trackball 3, a length of 7
// or a message for another lamp are each refused.
TEST_F(DeviceMessagesTest, TrackballColourAndBrightnessRoundTrip) {
    const Built colour = Build(16, [&](std::uint8_t* buffer, std::uint32_t& length) {
        return constants.GetTrackballColorMessage(1, 0x01, buffer, length);
    });
    ASSERT_TRUE(colour.result);
    EXPECT_EQ(colour.bytes, (Bytes{0xF0, MFR, 0x25, 0x55, 0x03, 0x0E, 0x00, 0xF7,  //
                                   0xF0, MFR, 0x25, 0x55, 0x03, 0x0F, 0x01, 0xF7}));

    std::uint32_t bit = 0, trackball = 0;
    bool lit = false;
    ASSERT_TRUE(constants.TrackballColorMessageToColorAndTrackball(colour.bytes.data(), 8, bit, lit,
                                                                   trackball));
    EXPECT_EQ(bit, 1u);
    EXPECT_TRUE(lit);
    EXPECT_EQ(trackball, 1u);
    ASSERT_TRUE(constants.TrackballColorMessageToColorAndTrackball(colour.bytes.data() + 8, 8, bit,
                                                                   lit, trackball));
    EXPECT_EQ(bit, 2u);
    EXPECT_FALSE(lit);
    EXPECT_EQ(trackball, 1u);

    const Bytes otherLamp{0xF0, MFR, 0x25, 0x55, 0x03, 0x0C, 0x00, 0xF7};
    EXPECT_FALSE(constants.TrackballColorMessageToColorAndTrackball(otherLamp.data(), 8, bit, lit,
                                                                    trackball));
    EXPECT_FALSE(constants.TrackballColorMessageToColorAndTrackball(colour.bytes.data(), 7, bit,
                                                                    lit, trackball));
    EXPECT_FALSE(Build(15, [&](std::uint8_t* buffer, std::uint32_t& length) {
                     return constants.GetTrackballColorMessage(1, 3, buffer, length);
                 }).result);
    EXPECT_FALSE(Build(16, [&](std::uint8_t* buffer, std::uint32_t& length) {
                     return constants.GetTrackballColorMessage(3, 3, buffer, length);
                 }).result);

    // The brightness of 100 is carried as its own byte, 0x64, and decodes back to level 100 on
    // trackball 2. A colour message is not accepted as a brightness message.
    const Built brightness = Build(8, [&](std::uint8_t* buffer, std::uint32_t& length) {
        return constants.GetTrackballBrightnessMessage(2, 100, buffer, length);
    });
    EXPECT_EQ(brightness.bytes, (Bytes{0xF0, MFR, 0x25, 0x55, 0x04, 0x02, 0x64, 0xF7}));
    std::uint32_t level = 0;
    ASSERT_TRUE(constants.TrackballBrightnessMessageToBrightnessAndTrackball(
        brightness.bytes.data(), 8, level, trackball));
    EXPECT_EQ(level, 100u);
    EXPECT_EQ(trackball, 2u);
    EXPECT_FALSE(constants.TrackballBrightnessMessageToBrightnessAndTrackball(colour.bytes.data(),
                                                                              8, level, trackball));
}

// There are 32 touch channels, 0 to 31. Channel 31 holds the value set on it, channel 32 reads 0,
// and a set on channel 40 leaves it at 0.
TEST_F(DeviceMessagesTest, TouchStatesAndLimits) {
    constants.SetTouchSenseStateForChannel(31, 1);
    EXPECT_EQ(constants.TouchSenseStateForChannel(31), 1);
    EXPECT_EQ(constants.TouchSenseStateForChannel(32), 0);
    constants.SetTouchSenseStateForChannel(40, 1);
    EXPECT_EQ(constants.TouchSenseStateForChannel(40), 0);
    EXPECT_EQ(constants.MaxControlsPerGroup(), 240u);
    EXPECT_EQ(constants.MaxDisplaysPerGroup(), 240u);
    EXPECT_EQ(constants.MaxChannels(), 32u);
    EXPECT_EQ(constants.MainDisplayGroupID(), 0u);
}

}  // namespace
