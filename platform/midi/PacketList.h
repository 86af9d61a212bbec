#pragma once
// A list of MIDI packets: each packet is a timestamp and the bytes of one or
// more whole MIDI messages (a system-exclusive message may span packets).
// The packets share one byte buffer, so building and copying a list costs one
// or two allocations whatever the number of packets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/midi/Types.h"

namespace vnl::midi {

class PacketList {
  public:
    // The largest packet the system carries; add() refuses bigger ones.
    static constexpr std::size_t kMaxPacketBytes = 65535;

    struct Packet {
        Timestamp timestamp = 0;
        std::span<const std::uint8_t> bytes;
    };

    PacketList() = default;

    // Appends one packet. Empty and oversized packets are refused (false).
    bool add(Timestamp timestamp, std::span<const std::uint8_t> bytes);
    bool add(Timestamp timestamp, std::initializer_list<std::uint8_t> bytes) {
        return add(timestamp, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Packet operator[](std::size_t index) const;
    // Sum of the packets' byte counts.
    std::size_t byteCount() const { return bytes_.size(); }
    void clear();

    class Iterator {
      public:
        Iterator(const PacketList* list, std::size_t index) : list_(list), index_(index) {}
        Packet operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;

      private:
        const PacketList* list_;
        std::size_t index_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, entries_.size()}; }

    bool operator==(const PacketList& other) const = default;

  private:
    struct Entry {
        Timestamp timestamp;
        std::uint32_t offset;
        std::uint32_t length;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vnl::midi
