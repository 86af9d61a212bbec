// The wire form between MIDI clients and midi-server: what one side writes the
// other reads back, and malformed payloads are refused rather than read past
// their end.

#include <gtest/gtest.h>

#include "platform/midi/Protocol.h"

namespace vnl::midi {
namespace {

// Builds the same list on each call, so tests can compare lists built separately by value. The
// payloads are 3 and 5 bytes, with timestamps 123456789 and 0.
PacketList twoPackets() {
    PacketList packets;
    packets.add(123456789, {0x90, 0x3C, 0x64});
    packets.add(0, {0xF0, 0x7D, 0x01, 0x02, 0xF7});
    return packets;
}

TEST(PacketListTest, KeepsPacketsInOrderAndRefusesEmptyOrOversizedOnes) {
    PacketList packets = twoPackets();
    // An empty span and a packet one byte over kMaxPacketBytes are both refused with false, and
    // the list stays at two packets.
    EXPECT_FALSE(packets.add(1, std::span<const std::uint8_t>()));
    std::vector<std::uint8_t> huge(PacketList::kMaxPacketBytes + 1, 0x00);
    EXPECT_FALSE(packets.add(1, huge));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].timestamp, 123456789u);
    EXPECT_EQ(std::vector<std::uint8_t>(packets[1].bytes.begin(), packets[1].bytes.end()),
              (std::vector<std::uint8_t>{0xF0, 0x7D, 0x01, 0x02, 0xF7}));
    // Counts payload bytes only, not timestamps: 3 + 5 = 8.
    EXPECT_EQ(packets.byteCount(), 8u);
}

TEST(MidiProtocolTest, PacketsAndDevicesRoundTrip) {
    DeviceInfo device{7, "Tessel Ethernet", "Tessel Ethernet", "Varnel", "/x/TesselQV.png", true,
                      {}};
    device.entities.push_back({8, "Private", true, false, {{9, "Private"}}, {{10, "Private"}}});
    device.entities.push_back({11, "Tessel", false, false, {{12, "Tessel"}}, {{13, "Tessel"}}});

    // Packets and devices are written back to back into one buffer and must be read in the same
    // order. The check on in.done() shows that the two reads used up exactly the bytes written.
    ByteWriter out;
    protocol::writePackets(out, twoPackets());
    protocol::writeDevices(out, {device});
    ByteReader in(out.data());
    EXPECT_EQ(protocol::readPackets(in), twoPackets());
    auto devices = protocol::readDevices(in);
    ASSERT_TRUE(devices);
    EXPECT_EQ(*devices, std::vector<DeviceInfo>{device});
    EXPECT_TRUE(in.done());
}

TEST(MidiProtocolTest, NotificationsAndStatusRoundTrip) {
    Notification n{Notification::Kind::PropertyChanged, 3, 3, "offline"};
    ByteWriter out;
    protocol::writeNotification(out, n);
    ByteReader in(out.data());
    EXPECT_EQ(protocol::readNotification(in), n);
    // A status is turned into a reply payload and read back as the same value.
    EXPECT_EQ(protocol::readStatus(protocol::statusReply(Status::WrongKind)), Status::WrongKind);
}

TEST(MidiProtocolTest, MalformedPayloadsAreRefused) {
    ByteWriter good;
    protocol::writePackets(good, twoPackets());
    const auto& bytes = good.data();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
    };
    // The hand-built payloads follow the layout the cases imply: a u32 packet count, then for each
    // packet a u64 timestamp and a u32 length ahead of its bytes. Each case is refused even though
    // some of its leading fields are well formed.
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut in the middle", {bytes.begin(), bytes.end() - 3}},
        {"count beyond the bytes", ByteWriter().u32(0xFFFFFFFF).data()},
        {"length beyond the bytes", ByteWriter().u32(1).u64(0).u32(1000).u8(0x90).data()},
        {"empty packet", ByteWriter().u32(1).u64(0).u32(0).data()},
        {"oversized packet length", ByteWriter().u32(1).u64(0).u32(0x80000000u).u8(0x90).data()},
    };
    for (const auto& c : cases) {
        ByteReader in(c.payload);
        EXPECT_FALSE(protocol::readPackets(in)) << c.what;
    }

    // A device count of 0x7FFFFFFF followed by only 4 more bytes is refused.
    const auto hugeDeviceCount = ByteWriter().u32(0x7FFFFFFF).u32(1).data();
    ByteReader devices(hugeDeviceCount);
    EXPECT_FALSE(protocol::readDevices(devices));
    // Kind byte 9 matches no Notification::Kind, so the read fails.
    const auto badKind = ByteWriter().u8(9).u32(1).u32(1).text("").data();
    ByteReader kind(badKind);
    EXPECT_FALSE(protocol::readNotification(kind));
    // A well-formed notification followed by one extra byte is refused, so readNotification needs
    // the whole payload to be used.
    const auto trailing = ByteWriter().u8(0).u32(1).u32(1).text("").u8(0).data();
    ByteReader extra(trailing);
    EXPECT_FALSE(protocol::readNotification(extra));
    // An unknown status value and an empty payload both read as Failed.
    EXPECT_EQ(protocol::readStatus(ByteWriter().u32(99).data()), Status::Failed);
    EXPECT_EQ(protocol::readStatus({}), Status::Failed);
}

}  // namespace
}  // namespace vnl::midi
