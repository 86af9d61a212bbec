/*
 * Checks the static helpers of UMIDI. These map a flag to a unit length, classify a status byte
 * into a code and a length, and wrap one MIDI message into a flagged unit within a bounded output
 * buffer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/host/UMIDI.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(UMIDI, LengthForFlagFollowsTheCodeIndex) {
    // The expected length for each flag value 0 to 15; flags 0 and 1 have length 0.
    const std::array<std::uint32_t, 16> lengths{0, 0, 2, 3, 3, 1, 2, 3, 3, 3, 3, 3, 2, 2, 3, 1};
    for (std::uint8_t flag = 0; flag < 16; ++flag) {
        EXPECT_EQ(UMIDI::GetLengthForFlag(flag), lengths[flag]) << int(flag);
        // readers look at the low four bits only
        EXPECT_EQ(UMIDI::GetLengthForFlag(static_cast<std::uint8_t>(0x30 | flag)), lengths[flag]);
    }
}

TEST(UMIDI, ClassifiesStatusBytes) {
    struct Case {
        std::uint8_t status;
        bool ok;
        std::uint8_t code;
        std::uint32_t length;
    };
    // Channel statuses 0x80 to 0xEF take their high nibble as the code; 0xF0 gets code 4 and
    // length 32767. 0xF4, 0xF5 and bytes below 0x80 are rejected, their outputs are not checked,
    // and GetPacketFlag still gives 4 for them.
    for (const Case& c : {Case{0x80, true, 8, 3}, Case{0x9F, true, 9, 3}, Case{0xA0, true, 10, 3},
                          Case{0xB5, true, 11, 3}, Case{0xC0, true, 12, 2}, Case{0xD0, true, 13, 2},
                          Case{0xE3, true, 14, 3}, Case{0xF0, true, 4, 32767},
                          Case{0xF1, true, 2, 2}, Case{0xF2, true, 3, 3}, Case{0xF3, true, 2, 2},
                          Case{0xF6, true, 5, 1}, Case{0xF7, true, 5, 1}, Case{0xF8, true, 5, 1},
                          Case{0xFF, true, 5, 1}, Case{0xF4, false, 4, 0}, Case{0xF5, false, 4, 0},
                          Case{0x00, false, 4, 0}, Case{0x7F, false, 4, 0}}) {
        SCOPED_TRACE(int(c.status));
        std::uint8_t code = 0;
        std::uint32_t length = 0;
        ASSERT_EQ(UMIDI::GetPacketFlagAndLength(c.status, code, length), c.ok);
        if (c.ok) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(length, c.length);
        }
        EXPECT_EQ(UMIDI::GetPacketFlag(c.status), c.code);
    }
}

// A 3-byte note on becomes flag 0x09 followed by its bytes, 4 in all. The return is the unit's
// size even when nothing is written.
TEST(UMIDI, PacketizeWritesOnlyCompleteUnitsThatFit) {
    const Bytes note{0x90, 0x3C, 0x7F, 0x00};
    std::array<std::uint8_t, 8> out{};
    std::uint32_t written = 99;
    EXPECT_EQ(UMIDI::Packetize(note.data(), 4, out.data(), written, 8, true), 4u);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ((Bytes{out.begin(), out.begin() + 4}), (Bytes{0x09, 0x90, 0x3C, 0x7F}));

    // With room for 3, the last argument true writes nothing, while false writes 3 bytes and
    // returns 3.
    EXPECT_EQ(UMIDI::Packetize(note.data(), 4, out.data(), written, 3, true), 4u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(UMIDI::Packetize(note.data(), 4, out.data(), written, 3, false), 3u);
    EXPECT_EQ(written, 3u);
    // Two bytes are too few for a note-on's three, so nothing is written though 4 is returned.
    EXPECT_EQ(UMIDI::Packetize(note.data(), 2, out.data(), written, 8, true), 4u);
    EXPECT_EQ(written, 0u);

    const Bytes sysex{0xF0, 0x7E, 0xF7};
    // 32768 is the 32767 length for 0xF0 plus the flag byte; it cannot fit in 8 bytes.
    EXPECT_EQ(UMIDI::Packetize(sysex.data(), 3, out.data(), written, 8, true), 32768u);
    EXPECT_EQ(written, 0u);
    const Bytes data{0x3C};
    // A lone data byte has no status, so the result is 0.
    EXPECT_EQ(UMIDI::Packetize(data.data(), 1, out.data(), written, 8, true), 0u);
    EXPECT_EQ(written, 0u);
}

}  // namespace
