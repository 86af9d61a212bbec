/*
 * Encodes and decodes the payloads for packet lists, device snapshots, notifications and status
 * replies through ByteWriter and ByteReader. Each reader checks a list's count against the bytes
 * left before building anything, and returns nullopt once the reader reports a failure. Writers
 * and readers must keep the same field order.
 */
#include "platform/midi/Protocol.h"

namespace vnl::midi::protocol {
namespace {

// Smallest encodings, to bound counts by the bytes that are really there.
constexpr std::size_t kMinPacket = 8 + 4 + 1;
// The smallest endpoint is a u32 ref plus the u16 length of an empty name.
constexpr std::size_t kMinEndpoint = 4 + 2;
// The smallest entity is a ref, a name length, two flag bytes and two endpoint counts.
constexpr std::size_t kMinEntity = 4 + 2 + 1 + 1 + 4 + 4;
// The smallest device is a ref, four text lengths, the offline byte and an entity count.
constexpr std::size_t kMinDevice = 4 + 2 * 4 + 1 + 4;

// Divides rather than multiplies, so a huge count cannot overflow. For example, 100 bytes left and
// a minimum of 13 per packet allow at most 7 packets. A reader that has already failed also fails
// this check.
bool countFits(ByteReader& in, std::uint32_t count, std::size_t minEach) {
    return in.ok() && count <= in.remaining() / minEach;
}

void writeEndpoints(ByteWriter& out, const std::vector<EndpointInfo>& endpoints) {
    out.u32(static_cast<std::uint32_t>(endpoints.size()));
    for (const auto& e : endpoints)
        out.u32(e.ref).text(e.name);
}

// Appends to endpoints. The loop stops at the first failed read, and the function then returns
// false.
bool readEndpoints(ByteReader& in, std::vector<EndpointInfo>& endpoints) {
    std::uint32_t count = in.u32();
    if (!countFits(in, count, kMinEndpoint))
        return false;
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        EndpointInfo e;
        e.ref = in.u32();
        e.name = in.text();
        endpoints.push_back(std::move(e));
    }
    return in.ok();
}

// The field order must match the per-entity writes in writeDevices.
bool readEntity(ByteReader& in, EntityInfo& e) {
    e.ref = in.u32();
    e.name = in.text();
    e.isPrivate = in.u8() != 0;
    e.embedded = in.u8() != 0;
    return readEndpoints(in, e.sources) && readEndpoints(in, e.destinations);
}

}  // namespace

void writePackets(ByteWriter& out, const PacketList& packets) {
    out.u32(static_cast<std::uint32_t>(packets.size()));
    for (const auto& p : packets) {
        out.u64(p.timestamp).u32(static_cast<std::uint32_t>(p.bytes.size())).bytes(p.bytes);
    }
}

// packets.add refuses empty packets and those over kMaxPacketBytes, so one such packet fails the
// whole list.
std::optional<PacketList> readPackets(ByteReader& in) {
    std::uint32_t count = in.u32();
    if (!countFits(in, count, kMinPacket))
        return std::nullopt;
    PacketList packets;
    for (std::uint32_t i = 0; i < count; ++i) {
        Timestamp stamp = in.u64();
        std::uint32_t length = in.u32();
        auto bytes = in.bytes(length);
        if (!in.ok() || !packets.add(stamp, bytes))
            return std::nullopt;
    }
    return packets;
}

void writeDevices(ByteWriter& out, const std::vector<DeviceInfo>& devices) {
    out.u32(static_cast<std::uint32_t>(devices.size()));
    for (const auto& d : devices) {
        out.u32(d.ref).text(d.name).text(d.model).text(d.manufacturer).text(d.image);
        out.u8(d.offline ? 1 : 0).u32(static_cast<std::uint32_t>(d.entities.size()));
        for (const auto& e : d.entities) {
            out.u32(e.ref).text(e.name).u8(e.isPrivate ? 1 : 0).u8(e.embedded ? 1 : 0);
            writeEndpoints(out, e.sources);
            writeEndpoints(out, e.destinations);
        }
    }
}

std::optional<std::vector<DeviceInfo>> readDevices(ByteReader& in) {
    std::uint32_t count = in.u32();
    if (!countFits(in, count, kMinDevice))
        return std::nullopt;
    std::vector<DeviceInfo> devices;
    for (std::uint32_t i = 0; i < count; ++i) {
        DeviceInfo d;
        d.ref = in.u32();
        d.name = in.text();
        d.model = in.text();
        d.manufacturer = in.text();
        d.image = in.text();
        d.offline = in.u8() != 0;
        std::uint32_t entities = in.u32();
        // The entity count is checked against the bytes left at this point in each device.
        if (!countFits(in, entities, kMinEntity))
            return std::nullopt;
        for (std::uint32_t j = 0; j < entities; ++j) {
            EntityInfo e;
            if (!readEntity(in, e))
                return std::nullopt;
            d.entities.push_back(std::move(e));
        }
        if (!in.ok())
            return std::nullopt;
        devices.push_back(std::move(d));
    }
    return devices;
}

void writeNotification(ByteWriter& out, const Notification& n) {
    out.u8(static_cast<std::uint8_t>(n.kind)).u32(n.device).u32(n.object).text(n.property);
}

// All fields are read before anything is validated. The kind byte must not exceed
// PropertyChanged's value, 2, and the reader must report done().
std::optional<Notification> readNotification(ByteReader& in) {
    Notification n;
    std::uint8_t kind = in.u8();
    n.device = in.u32();
    n.object = in.u32();
    n.property = in.text();
    if (!in.done() || kind > static_cast<std::uint8_t>(Notification::Kind::PropertyChanged)) {
        return std::nullopt;
    }
    n.kind = static_cast<Notification::Kind>(kind);
    return n;
}

std::vector<std::uint8_t> statusReply(Status status) {
    return ByteWriter().u32(static_cast<std::uint32_t>(status)).data();
}

// A reply that fails done() after one u32, or that holds a value above Failed's, becomes Failed.
Status readStatus(std::span<const std::uint8_t> reply) {
    ByteReader in(reply);
    std::uint32_t value = in.u32();
    if (!in.done() || value > static_cast<std::uint32_t>(Status::Failed))
        return Status::Failed;
    return static_cast<Status>(value);
}

}  // namespace vnl::midi::protocol
