// The messages between MIDI clients and midi-server, decoded as each side
// decodes them (the first byte picks the decoder), and the byte stream
// applications send through JACK, split into messages. What a decoder takes,
// written back and decoded again, is the same. The splitter gives the same
// messages and counts for the stream whole and cut in two, and accounts for
// every byte: in a message handed out (less the status bytes it put back for
// running status), dropped for a reason, or in the message unfinished.

#include <array>
#include <vector>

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

using Splitter = vnl::midi::MessageSplitter;

// What a splitter made of a stream.
struct Split {
    std::vector<std::uint8_t> messages;  // handed out, one after the other
    std::array<std::uint64_t, Splitter::kDropReasons> dropped{};
    std::uint64_t repeatedStatus = 0;
    std::size_t unfinished = 0;
    bool operator==(const Split&) const = default;
};

Split split(std::span<const std::uint8_t> bytes, std::size_t maxSysEx, std::size_t cut) {
    Splitter splitter(maxSysEx);
    Split made;
    const auto sink = [&](std::span<const std::uint8_t> message) {
        require(!message.empty() && message[0] >= 0x80);
        require(message[0] != 0xF0 || message.size() <= maxSysEx);
        made.messages.insert(made.messages.end(), message.begin(), message.end());
    };
    splitter.feed(bytes.first(cut), sink);
    splitter.feed(bytes.subspan(cut), sink);
    for (std::size_t why = 0; why < Splitter::kDropReasons; ++why)
        made.dropped[why] = splitter.droppedBytes(static_cast<Splitter::Dropped>(why));
    made.repeatedStatus = splitter.repeatedStatusBytes();
    made.unfinished = splitter.unfinishedBytes();
    return made;
}

// Cut where the stream's first byte says, anywhere in it.
void splitEveryWay(std::span<const std::uint8_t> bytes, std::size_t maxSysEx) {
    constexpr std::size_t kByteValues = 256;
    const std::size_t cut = bytes.empty() ? 0 : bytes[0] * bytes.size() / kByteValues;
    const Split whole = split(bytes, maxSysEx, bytes.size());
    require(split(bytes, maxSysEx, cut) == whole);
    std::uint64_t dropped = 0;
    for (const std::uint64_t count : whole.dropped)
        dropped += count;
    require(whole.messages.size() - whole.repeatedStatus + dropped + whole.unfinished ==
            bytes.size());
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
            splitEveryWay(bytes, choice / 5 * 16 + 3);
            break;
    }
    return 0;
}
