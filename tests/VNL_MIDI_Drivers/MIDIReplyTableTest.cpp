// The unit's replies about itself, kept by type: which messages are replies,
// the 7-bit values they carry, and a walk that goes on past what is none.

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIReplyTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/midi/PacketList.h"

namespace midi_reply_table_test {

using Bytes = std::vector<std::uint8_t>;

// Maker byte that follows 0xF0 in every message built by Reply; the case for another maker's
// message uses 0x7E in this place instead.
constexpr std::uint8_t kMaker = 0x7D;

// A reply of the type with the values, each four 7-bit bytes, least significant first.
Bytes Reply(std::uint8_t type, const std::vector<std::uint32_t>& values) {
    // The layout is 0xF0, maker, 0x7F, type, then four bytes per value, then 0xF7. Reply(3, {}) is
    // therefore five bytes long, and each value adds four bytes.
    Bytes message{0xF0, kMaker, 0x7F, type};
    for (std::uint32_t value : values) {
        for (int i = 0; i < 4; ++i) {
            // Each byte takes the next 7 bits of the value. For example, 300000 gives 96, 39, 18,
            // 0. Bits above bit 27 are dropped, so 0x0FFFFFFF is the largest value that survives
            // whole.
            message.push_back(static_cast<std::uint8_t>((value >> (7 * i)) & 0x7F));
        }
    }
    message.push_back(0xF7);
    return message;
}

// Each byte vector becomes its own packet, in order, so a test can split one message across
// packets.
vnl::midi::PacketList Packets(const std::vector<Bytes>& packets) {
    vnl::midi::PacketList list;
    for (const Bytes& packet : packets) {
        list.add(0, packet);
    }
    return list;
}

TEST(MIDIReplyTableTest, SevenBitGroupsLeastSignificantFirst) {
    const std::uint8_t bytes[4] = {0x01, 0x02, 0x03, 0x7F};
    // The expected sum is 1 + 256 + 49152 + 266338304 = 266387713. Each byte shifts a further 7
    // bits.
    EXPECT_EQ(MIDIReplyTable::Int32From4Bytes(bytes), 1u + (2u << 7) + (3u << 14) + (0x7Fu << 21));
}

TEST(MIDIReplyTableTest, EachTypeIsKeptOnlyAtItsLength) {
    struct Case {
        const char* what;
        Bytes message;
        bool taken;
        std::uint8_t type;
        // A slot must exist exactly when this list is non-empty; a taken type 3 reply must still
        // leave no slot.
        std::vector<std::uint32_t> kept;  // empty: no slot filled
    };
    const std::vector<Case> cases = {
        {"type 0, two values", Reply(0, {5, 300000}), true, 0, {5, 300000}},
        {"type 4, two values", Reply(4, {1, 2}), true, 4, {1, 2}},
        {"type 9, two values", Reply(9, {0x0FFFFFFF, 7}), true, 9, {0x0FFFFFFF, 7}},
        {"type 1, four values", Reply(1, {1, 2, 3, 4}), true, 1, {1, 2, 3, 4}},
        {"type 2, four values", Reply(2, {9, 8, 7, 6}), true, 2, {9, 8, 7, 6}},
        {"type 3, taken, nothing kept", Reply(3, {}), true, 3, {}},
        {"type 0 at the four-value length", Reply(0, {1, 2, 3, 4}), false, 0, {}},
        {"type 1 at the two-value length", Reply(1, {1, 2}), false, 1, {}},
        {"type 5, unknown", Reply(5, {1, 2}), false, 5, {}},
        {"another maker's message",
         {0xF0, 0x7E, 0x7F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7},
         false,
         0,
         {}},
        {"not a reply of the maker", {0xF0, kMaker, 0x25, 0x00, 0xF7}, false, 0, {}},
        {"a note", {0x90, 0x3C, 0x7F}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MIDIReplyTable table;
        // Each case uses a fresh table, so no slot carries over from an earlier case.
        EXPECT_EQ(table.HandleMIDIReply(Packets({c.message})), c.taken);
        const auto slot = table.Reply(c.type);
        ASSERT_EQ(slot.has_value(), !c.kept.empty());
        if (slot) {
            EXPECT_EQ(slot->type, c.type);
            // Only as many leading values are compared as the reply carried, because the slot may
            // hold more values than were filled.
            EXPECT_EQ(std::vector<std::uint32_t>(slot->values.begin(),
                                                 slot->values.begin() + c.kept.size()),
                      c.kept);
        }
    }
}

TEST(MIDIReplyTableTest, TheWalkGoesOnPastWhatIsNoReply) {
    MIDIReplyTable table;
    Bytes reply = Reply(1, {10, 20, 30, 40});
    // The reply spread over two packets, behind a note, before an unknown type.
    const Bytes first(reply.begin(), reply.begin() + 7);
    const Bytes second(reply.begin() + 7, reply.end());
    // The whole list is not taken, yet the replies of type 1 and type 0 on either side of the note
    // and the unknown type 6 are still kept.
    EXPECT_FALSE(table.HandleMIDIReply(
        Packets({{0x90, 0x3C, 0x7F}, first, second, Reply(6, {1, 2}), Reply(0, {11, 12})})));
    ASSERT_TRUE(table.Reply(1));
    EXPECT_EQ(table.Reply(1)->values[3], 40u);
    ASSERT_TRUE(table.Reply(0));
    EXPECT_EQ(table.Reply(0)->values[1], 12u);
    EXPECT_FALSE(table.Reply(6));
    // A list holding only a known reply is taken, even on a table that has already seen other
    // data.
    EXPECT_TRUE(table.HandleMIDIReply(Packets({Reply(4, {3, 4})})));
}

}  // namespace midi_reply_table_test
