/*
 * Appends each packet's bytes to one shared buffer and records the packet's timestamp, offset and
 * length as an entry; operator[] rebuilds a packet as a span into that buffer.
 */
#include "platform/midi/PacketList.h"

#include <limits>

namespace vnl::midi {

bool PacketList::add(Timestamp timestamp, std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > kMaxPacketBytes ||
        bytes_.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    // Adding 3 bytes to a 10-byte buffer gives offset 10 and length 3.
    entries_.push_back({timestamp, static_cast<std::uint32_t>(bytes_.size()),
                        static_cast<std::uint32_t>(bytes.size())});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

PacketList::Packet PacketList::operator[](std::size_t index) const {
    const Entry& e = entries_.at(index);
    return {e.timestamp, std::span<const std::uint8_t>(bytes_.data() + e.offset, e.length)};
}

void PacketList::clear() {
    entries_.clear();
    bytes_.clear();
}

}  // namespace vnl::midi
