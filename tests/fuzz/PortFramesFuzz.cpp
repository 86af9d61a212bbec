// Frames as a port reads them from a connection: headers decoded from raw
// bytes, fragments joined into messages under a payload limit the first byte
// picks, so that cut, interleaved and oversized messages all occur.

#include "platform/ports/Frame.h"
#include "platform/ports/MessageAssembler.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t maxPayload = (input.byte() + 1) * 16;
    vnl::ports::MessageAssembler assembler(maxPayload);
    while (input.remaining() >= vnl::ports::kFrameHeaderSize) {
        const auto head = input.take(vnl::ports::kFrameHeaderSize);
        const auto header = vnl::ports::decodeFrameHeader(head.data());
        const auto fragment = input.take(input.byte());
        const auto outcome = assembler.add(header, fragment);
        if (outcome == vnl::ports::MessageAssembler::Outcome::Complete) {
            vnl::fuzz::require(assembler.message().payload.size() <= maxPayload);
            vnl::fuzz::require(assembler.message().code == header.code);
        }
    }
    return 0;
}
