#pragma once
// The messages between MIDI clients and midi-server (over platform/ports).
//
// Client → server (requests; the reply is named after the arrow):
//   kHello   text clientPort, text clientName            → u32 client id
//   kDevices u32 client                                   → devices
//   kConnect / kDisconnect  u32 client, u32 source        → i32 Status
//   kSend    u32 client, u32 destination, packets         → i32 Status
//   kQuit    (nothing)                                    → (empty), then the server quits
// Client → server (one-way): kGoodbye u32 client.
// Server → client port (one-way): kReceived u32 source, packets;
//   kNotify u8 kind, u32 device, u32 object, text property.
//
// packets: u32 count, then per packet u64 timestamp, u32 length, bytes.
// devices: u32 count, then per device u32 ref, text name, model, manufacturer,
//   image, u8 offline, u32 entity count, then per entity u32 ref, text name,
//   u8 private, u8 embedded, u32 source count {u32 ref, text name},
//   u32 destination count {u32 ref, text name}.
// Numbers are little-endian; text is a u16 length and UTF-8 bytes. Decoders
// check every length and count and refuse trailing bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/midi/ByteReader.h"
#include "platform/midi/ByteWriter.h"
#include "platform/midi/DeviceInfo.h"
#include "platform/midi/Notification.h"
#include "platform/midi/PacketList.h"

namespace vnl::midi::protocol {

constexpr std::uint32_t code(const char (&c)[5]) {
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

inline constexpr std::uint32_t kHello = code("MHlo");
inline constexpr std::uint32_t kDevices = code("MDev");
inline constexpr std::uint32_t kConnect = code("MCon");
inline constexpr std::uint32_t kDisconnect = code("MDis");
inline constexpr std::uint32_t kSend = code("MSnd");
inline constexpr std::uint32_t kQuit = code("MQui");
inline constexpr std::uint32_t kGoodbye = code("MBye");
inline constexpr std::uint32_t kReceived = code("MRcv");
inline constexpr std::uint32_t kNotify = code("MNot");

void writePackets(ByteWriter& out, const PacketList& packets);
// nullopt when the bytes are malformed (or a packet is empty or too long).
std::optional<PacketList> readPackets(ByteReader& in);

void writeDevices(ByteWriter& out, const std::vector<DeviceInfo>& devices);
std::optional<std::vector<DeviceInfo>> readDevices(ByteReader& in);

void writeNotification(ByteWriter& out, const Notification& n);
std::optional<Notification> readNotification(ByteReader& in);

std::vector<std::uint8_t> statusReply(Status status);
// Status::Failed for anything but a well-formed known status.
Status readStatus(std::span<const std::uint8_t> reply);

}  // namespace vnl::midi::protocol
