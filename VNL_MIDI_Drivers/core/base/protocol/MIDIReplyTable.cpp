/*
 * Cuts packets into whole messages, checks each for the reply header and hands the known types to
 * StoreValues, which decodes their values into the slot of the type; Reply reads a slot back. A
 * later reply of a type overwrites the values of the earlier one.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIReplyTable.h"

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "platform/midi/MessageSplitter.h"
#include "platform/midi/PacketList.h"

namespace {

// Enough to read the type at offset 3; each type then demands its exact length.
constexpr std::size_t kShortestReply = 5;
constexpr std::uint8_t kReplyMark = 0x7F;
constexpr std::size_t kTypeOffset = 3;
constexpr std::size_t kFirstValueOffset = 4;
constexpr std::size_t kValueBytes = 4;
constexpr std::size_t kBitsPerByte = 7;
constexpr std::uint8_t kSevenBits = 0x7F;
constexpr std::size_t kTwoValues = 2;
constexpr std::size_t kFourValues = 4;
// Three header bytes, the type, 2 × 4 value bytes and F7 make 4 + 8 + 1 = 13; four values give 4 +
// 16 + 1 = 21.
constexpr std::size_t kTwoValueReplySize = 13;
constexpr std::size_t kFourValueReplySize = 21;
// Longer messages are no reply; the splitter drops them.
constexpr std::size_t kLongestMessage = 64;

enum ReplyType : std::uint8_t {
    kTwoValuesA = 0,
    kFourValuesA = 1,
    kFourValuesB = 2,
    kNoValues = 3,
    kTwoValuesB = 4,
    kTwoValuesC = 9,
};

}  // namespace

bool MIDIReplyTable::HandleMIDIReply(const vnl::midi::PacketList& packets) {
    bool allTaken = true;
    vnl::midi::MessageSplitter splitter(kLongestMessage);
    for (const auto packet : packets) {
        splitter.feed(packet.bytes, [&](std::span<const std::uint8_t> message) {
            // TakeMessage comes first so it still runs after an earlier message failed; with the
            // operands swapped, every later message would be skipped.
            allTaken = TakeMessage(message) && allTaken;
        });
    }
    return allTaken;
}

bool MIDIReplyTable::TakeMessage(std::span<const std::uint8_t> message) {
    if (message.size() < kShortestReply || message[0] != kSysExStart ||
        message[1] != VNL_Driver_Constants::kManufacturerID || message[2] != kReplyMark) {
        return false;
    }
    const std::uint8_t type = message[kTypeOffset];
    switch (type) {
        case kFourValuesA:
        case kFourValuesB:
            if (message.size() != kFourValueReplySize) {
                return false;
            }
            StoreFourValueReply(type, message);
            return true;
        case kNoValues:
            return true;
        case kTwoValuesA:
        case kTwoValuesB:
        case kTwoValuesC:
            if (message.size() != kTwoValueReplySize) {
                return false;
            }
            StoreTwoValueReply(type, message);
            return true;
        default:
            return false;
    }
}

void MIDIReplyTable::StoreTwoValueReply(std::uint8_t type, std::span<const std::uint8_t> message) {
    StoreValues(type, message, kTwoValues);
}

void MIDIReplyTable::StoreFourValueReply(std::uint8_t type, std::span<const std::uint8_t> message) {
    StoreValues(type, message, kFourValues);
}

void MIDIReplyTable::StoreValues(std::uint8_t type, std::span<const std::uint8_t> message,
                                 std::size_t count) {
    // Kept for direct calls of the public store methods: a four-value store needs at least 4 + 16
    // = 20 bytes.
    if (type >= kSlotCount || message.size() < kFirstValueOffset + count * kValueBytes) {
        return;
    }
    Slot& slot = slots_[type];
    for (std::size_t i = 0; i < count; ++i) {
        slot.values[i] = Int32From4Bytes(
            message.subspan(kFirstValueOffset + i * kValueBytes).first<kValueBytes>());
    }
    slot.type = type;
    slot.filled = true;
}

std::uint32_t MIDIReplyTable::Int32From4Bytes(std::span<const std::uint8_t, 4> bytes) {
    std::uint32_t value = 0;
    // From the last byte down, each step shifts the total seven bits: 01 02 00 00 gives 2 << 7 | 1
    // = 257, and the result has at most 28 bits.
    for (std::size_t i = kValueBytes; i-- > 0;) {
        value = (value << kBitsPerByte) | (bytes[i] & kSevenBits);
    }
    return value;
}

std::optional<MIDIReplyTable::Slot> MIDIReplyTable::Reply(std::uint8_t type) const {
    if (type >= kSlotCount || !slots_[type].filled) {
        return std::nullopt;
    }
    // A copy, so later replies do not change what the caller holds.
    return slots_[type];
}
