#pragma once
// Replies the unit sends about itself, kept by type: ten slots of up to
// thirty-two values each. A reply is a system-exclusive message of the
// maker, F0 <manufacturer> 7F <type> followed by its values, each four
// 7-bit bytes with the least significant first, and F7. Types 1 and 2 carry
// four values (21 bytes), types 0, 4 and 9 two (13 bytes); type 3 is
// accepted and carries nothing kept. The messenger owns the table; no unit
// in use sends such replies yet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vnl::midi {
class PacketList;
}

class MIDIReplyTable {
  public:
    static constexpr std::size_t kSlotCount = 10;
    static constexpr std::size_t kValuesPerSlot = 32;

    struct Slot {
        std::array<std::uint32_t, kValuesPerSlot> values{};
        std::uint8_t type = 0;
        bool filled = false;
    };

    // Takes every reply among the packets' messages (system-exclusive ones
    // may span packets); false when any message was no reply, a reply of an
    // unknown type or of the wrong length for its type. The walk goes on past
    // such a message.
    bool HandleMIDIReply(const vnl::midi::PacketList& packets);
    // Values from offsets 4 and 8 (and 12 and 16) of the message into the
    // slot of its type; types past the last slot are ignored.
    void StoreTwoValueReply(std::uint8_t type, std::span<const std::uint8_t> message);
    void StoreFourValueReply(std::uint8_t type, std::span<const std::uint8_t> message);
    // No reply carries text.
    void StoreTextReply(std::uint8_t /*type*/, std::span<const std::uint8_t> /*message*/) {}
    // Four 7-bit groups, the first byte least significant.
    static std::uint32_t Int32From4Bytes(std::span<const std::uint8_t, 4> bytes);

    // The slot of a type, when a reply of that type came.
    std::optional<Slot> Reply(std::uint8_t type) const;

  private:
    bool TakeMessage(std::span<const std::uint8_t> message);
    void StoreValues(std::uint8_t type, std::span<const std::uint8_t> message, std::size_t count);

    std::array<Slot, kSlotCount> slots_{};
};
