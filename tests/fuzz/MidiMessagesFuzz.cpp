// The messages between MIDI clients and midi-server, decoded as each side
// decodes them (the first byte picks the decoder), and the byte stream
// applications send through JACK, split into messages. What a decoder takes,
// written back and decoded again, is the same.

#include "platform/midi/MessageSplitter.h"
#include "platform/midi/Protocol.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::fuzz::require;
using vnl::midi::ByteReader;
using vnl::midi::ByteWriter;
namespace protocol = vnl::midi::protocol;

template <typename Read, typename Write>
void roundTrip(std::span<const std::uint8_t> bytes, Read read, Write write) {
    ByteReader in(bytes);
    const auto decoded = read(in);
    if (!decoded || !in.done()) {
        return;
    }
    ByteWriter out;
    write(out, *decoded);
    const auto written = std::move(out).data();
    ByteReader again(written);
    const auto redecoded = read(again);
    require(redecoded && again.done() && *redecoded == *decoded);
}

void split(std::span<const std::uint8_t> bytes, std::size_t maxSysEx) {
    vnl::midi::MessageSplitter splitter(maxSysEx);
    splitter.feed(bytes, [&](std::span<const std::uint8_t> message) {
        require(!message.empty() && message[0] >= 0x80);
        require(message[0] != 0xF0 || message.size() <= maxSysEx);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.byte();
    const auto bytes = input.rest();
    switch (choice % 5) {
        case 0:
            roundTrip(bytes, protocol::readPackets, protocol::writePackets);
            break;
        case 1:
            roundTrip(bytes, protocol::readDevices, protocol::writeDevices);
            break;
        case 2:
            roundTrip(bytes, protocol::readNotification, protocol::writeNotification);
            break;
        case 3: {
            const auto status = protocol::readStatus(bytes);
            if (status != vnl::midi::Status::Failed) {
                require(protocol::readStatus(protocol::statusReply(status)) == status);
            }
            break;
        }
        default:
            split(bytes, choice / 5 * 16 + 3);
            break;
    }
    return 0;
}
