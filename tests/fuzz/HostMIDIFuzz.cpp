// MIDI that an application sends to the driver, through the product I/O
// processor's host output on its default model: the first byte picks the
// packet size the rest is cut into. Whatever the bytes, the output stays in
// the caller's buffer.

#include <array>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "platform/midi/PacketList.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr std::size_t kLongestPacket = 300;
// The room the driver gives each send.
constexpr std::size_t kOutputRoom = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DriverContext context;
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t packetLength = input.byte() % kLongestPacket + 1;
    vnl::midi::PacketList packets;
    while (input.remaining() > 0) {
        packets.add(0, input.take(packetLength));
    }
    TesselIOProcessor processor(context, nullptr);
    std::array<std::uint8_t, kOutputRoom> out{};
    vnl::fuzz::require(processor.PreprocessOutput(packets, out.data(), kOutputRoom) <=
                       kOutputRoom);
    return 0;
}
