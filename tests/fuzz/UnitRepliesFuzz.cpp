// The unit's replies about itself, from any bytes cut into packets of the
// sizes the first byte gives: the table keeps only values of 28 bits (four
// 7-bit groups) in slots of the reply types, and a walk that took everything
// took only replies.

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIReplyTable.h"
#include "platform/midi/PacketList.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr std::size_t kLongestPacket = 64;
constexpr std::uint32_t kLargestValue = (1u << 28) - 1;
constexpr std::uint8_t kReplyTypes[] = {0, 1, 2, 4, 9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t packetLength = input.byte() % kLongestPacket + 1;
    vnl::midi::PacketList packets;
    while (input.remaining() > 0) {
        packets.add(0, input.take(packetLength));
    }
    MIDIReplyTable table;
    table.HandleMIDIReply(packets);
    for (std::uint8_t type = 0; type < MIDIReplyTable::kSlotCount; ++type) {
        const auto slot = table.Reply(type);
        if (!slot) {
            continue;
        }
        bool known = false;
        for (std::uint8_t replyType : kReplyTypes) {
            known = known || replyType == type;
        }
        vnl::fuzz::require(known && slot->type == type);
        for (std::uint32_t value : slot->values) {
            vnl::fuzz::require(value <= kLargestValue);
        }
    }
    return 0;
}
