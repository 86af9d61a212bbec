/*
 * Checks VNL_MIDIMessage storage and its flagged form, in which a flag byte precedes each packet
 * and UMIDI::GetLengthForFlag turns that flag into the packet's length. WithFlags writes the form
 * into a buffer ringed with guard bytes and fails if anything past the capacity changes.
 * ReadPackets walks the result back into packets and Join glues them, so round trips compare
 * against the original bytes. Expected flags are spelled out per status byte, per sysex piece and
 * per capacity.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/driver/host/UMIDI.h"

namespace midi_message_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Fills the bytes past the capacity so any write there shows as a changed byte.
constexpr std::uint8_t kGuard = 0xEE;

struct Flagged {
    std::uint32_t length = 0;
    Bytes bytes;
};

// The flagged form written into a buffer of the given capacity; bytes past the
// capacity must stay untouched.
Flagged WithFlags(const Bytes& message, std::uint32_t capacity) {
    VNL_MIDIMessage m;
    m.SetMessage(message.data(), static_cast<std::uint32_t>(message.size()));
    Bytes buffer(capacity + 8, kGuard);
    Flagged out;
    out.length = capacity;
    // length goes in as the capacity and comes back as the bytes written, or 0 when the flagged
    // form does not fit.
    m.GetMessageWithFlag(buffer.data(), out.length);
    for (std::size_t i = capacity; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kGuard) << "written past the capacity at " << i;
    }
    // Keeps only what was written; when length is 0 the result is empty.
    out.bytes.assign(buffer.begin(), buffer.begin() + std::min(out.length, capacity));
    return out;
}

// Reads a flagged stream the way the driver hands it to applications: the flag's
// low nibble alone gives the packet's length.
std::vector<Bytes> ReadPackets(const Bytes& stream) {
    std::vector<Bytes> packets;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::uint32_t n = UMIDI::GetLengthForFlag(stream[at]);
        // Stops at a flag worth no length or at a packet that would run past the end, so a cut
        // stream yields only the whole packets before it.
        if (n == 0 || at + 1 + n > stream.size()) {
            break;
        }
        packets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 1),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += n + 1;
    }
    return packets;
}

Bytes Join(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const Bytes& p : packets) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// A fresh message reads back as length 0. A buffer one byte short also gives 0, not a partial
// copy. After 128 bytes are refused, the earlier 127-byte message is not returned either.
TEST(VNL_MIDIMessage, StoresUpTo127Bytes) {
    VNL_MIDIMessage m;
    Bytes out(200, 0);
    std::uint32_t length = 200;
    m.GetMessage(out.data(), length);
    EXPECT_EQ(length, 0u);

    const Bytes longest(127, 0x42);
    m.SetMessage(longest.data(), 127);
    length = 126;
    m.GetMessage(out.data(), length);
    EXPECT_EQ(length, 0u);
    length = 127;
    m.GetMessage(out.data(), length);
    ASSERT_EQ(length, 127u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 127), longest);

    const Bytes tooLong(128, 0x42);
    m.SetMessage(tooLong.data(), 128);
    length = 200;
    m.GetMessage(out.data(), length);
    EXPECT_EQ(length, 0u);
}

struct FlagCase {
    Bytes message;
    Bytes flagged;
};

TEST(VNL_MIDIMessage, ChannelAndSystemMessagesGetAFlagPerStatusByte) {
    // Channel messages take the status's high nibble as flag (0x90 gives 0x09), F2 takes 0x03, F1
    // and F3 take 0x02, F6 takes 0x05 and real-time takes 0x0F. A running-status tail such as 3E
    // 7F gets no flag of its own.
    const std::vector<FlagCase> cases{
        {{0x90, 0x3C, 0x7F}, {0x09, 0x90, 0x3C, 0x7F}},
        {{0x80, 0x3C, 0x00}, {0x08, 0x80, 0x3C, 0x00}},
        {{0xB0, 0x07, 0x64}, {0x0B, 0xB0, 0x07, 0x64}},
        {{0xE0, 0x00, 0x40}, {0x0E, 0xE0, 0x00, 0x40}},
        {{0xC5, 0x10}, {0x0C, 0xC5, 0x10}},
        {{0xD2, 0x33}, {0x0D, 0xD2, 0x33}},
        {{0xA1, 0x3C, 0x20}, {0x0A, 0xA1, 0x3C, 0x20}},
        {{0xF2, 0x01, 0x02}, {0x03, 0xF2, 0x01, 0x02}},
        {{0xF1, 0x05}, {0x02, 0xF1, 0x05}},
        {{0xF3, 0x05}, {0x02, 0xF3, 0x05}},
        {{0xF6}, {0x05, 0xF6}},
        {{0xF8}, {0x0F, 0xF8}},
        {{0xFE}, {0x0F, 0xFE}},
        {{0x90, 0x3C, 0x7F, 0xB0, 0x07, 0x64}, {0x09, 0x90, 0x3C, 0x7F, 0x0B, 0xB0, 0x07, 0x64}},
        {{0x90, 0x3C, 0x7F, 0x3E, 0x7F}, {0x09, 0x90, 0x3C, 0x7F, 0x3E, 0x7F}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.message));
        const Flagged flagged = WithFlags(c.message, 64);
        EXPECT_EQ(flagged.bytes, c.flagged);
    }
}

TEST(VNL_MIDIMessage, NotesControllersAndPitchBendRoundTrip) {
    const std::vector<Bytes> messages{{0x90, 0x3C, 0x7F},
                                      {0xBF, 0x12, 0x11},
                                      {0xEF, 0x7F, 0x7F},
                                      {0xC0, 0x05},
                                      {0x80, 0x40, 0x00, 0xB0, 0x07, 0x64, 0xE0, 0x00, 0x40}};
    for (const Bytes& message : messages) {
        SCOPED_TRACE(::testing::PrintToString(message));
        // Splitting by flags and joining must give back the input; the last input holds three
        // messages, so it yields three packets.
        EXPECT_EQ(Join(ReadPackets(WithFlags(message, 64).bytes)), message);
    }
    const auto packets = ReadPackets(WithFlags(messages.back(), 64).bytes);
    EXPECT_EQ(packets.size(), 3u);
}

TEST(VNL_MIDIMessage, FlaggedFormNeedsRoomBeyondItsLength) {
    // 3 + 1 + 1 must be less than the capacity
    EXPECT_EQ(WithFlags({0x90, 0x3C, 0x7F}, 5).length, 0u);
    // With capacity 6 the four flagged bytes are written and length reports 4.
    EXPECT_EQ(WithFlags({0x90, 0x3C, 0x7F}, 6).length, 4u);
}

TEST(VNL_MIDIMessage, OneByteMessagesNeverOverrunTheBuffer) {
    const Bytes clocks(6, 0xF8);  // twelve flagged bytes; the length test alone allows 10
    // Capacities 10 and 11 are refused, and 12 fits exactly, giving six one-byte packets.
    EXPECT_EQ(WithFlags(clocks, 10).length, 0u);
    EXPECT_EQ(WithFlags(clocks, 11).length, 0u);
    const Flagged fits = WithFlags(clocks, 12);
    ASSERT_EQ(fits.length, 12u);
    EXPECT_EQ(ReadPackets(fits.bytes).size(), 6u);
}

TEST(VNL_MIDIMessage, SysexIsCutIntoFlaggedPieces) {
    // Full three-byte pieces are flagged 0x04; the closing piece of one, two or three bytes is
    // flagged 0x05, 0x06 or 0x07, so a three-byte sysex is a single 0x07 piece.
    EXPECT_EQ(WithFlags({0xF0, 0x7E, 0xF7}, 64).bytes, (Bytes{0x07, 0xF0, 0x7E, 0xF7}));
    EXPECT_EQ(WithFlags({0xF0, 0x7E, 0x00, 0xF7}, 64).bytes,
              (Bytes{0x04, 0xF0, 0x7E, 0x00, 0x05, 0xF7}));
    EXPECT_EQ(WithFlags({0xF0, 0x7E, 0x00, 0x06, 0xF7}, 64).bytes,
              (Bytes{0x04, 0xF0, 0x7E, 0x00, 0x06, 0x06, 0xF7}));
    EXPECT_EQ(WithFlags({0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, 64).bytes,
              (Bytes{0x04, 0xF0, 0x7E, 0x00, 0x07, 0x06, 0x01, 0xF7}));
}

TEST(VNL_MIDIMessage, SysexOfEveryLengthRoundTripsAndChecksItsCapacity) {
    for (std::uint32_t n = 2; n <= 127; ++n) {
        SCOPED_TRACE(n);
        Bytes message(n, 0x11);
        message.front() = 0xF0;
        message.back() = 0xF7;
        // One flag per piece of up to three bytes: n = 5 gives pieces of 3 and 2 and writes 5 + 2
        // = 7 bytes.
        const std::uint32_t written = n + (n + 2) / 3;
        // needed is the smallest capacity accepted, confirmed by the refusal of needed - 1; for n
        // = 5 it is 5 + 1 + 2 + 1 = 9, above the 7 written.
        const std::uint32_t needed = n + n / 3 + n % 3 + 1;
        const Flagged flagged = WithFlags(message, needed);
        ASSERT_EQ(flagged.length, written);
        const auto packets = ReadPackets(flagged.bytes);
        EXPECT_EQ(Join(packets), message);
        // Full pieces take four bytes each, so flag i sits at 4 * i.
        for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
            EXPECT_EQ(flagged.bytes[4 * i], 0x04);
        }
        // The last piece holds (n - 1) % 3 + 1 bytes, so n = 5 ends with flag 0x06.
        EXPECT_EQ(flagged.bytes[4 * (packets.size() - 1)], 0x04 + (n - 1) % 3 + 1);
        EXPECT_EQ(WithFlags(message, needed - 1).length, 0u);
    }
}

TEST(VNL_MIDIMessage, AnEmptyMessageHasNoFlaggedForm) {
    EXPECT_EQ(WithFlags({}, 64).length, 0u);
}

}  // namespace
}  // namespace midi_message_test
