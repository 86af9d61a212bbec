// What a relay client sends the main unit, through the relay filter: the
// stream cut into reads of the sizes the first bytes give must come out the
// same as the stream handed over whole.

#include <vector>

#include "TesselBackgrounder/CTesselMessageFilter.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Reads of up to this many bytes, as a TCP connection hands them over.
constexpr std::size_t kLongestRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t readLength = input.byte() % kLongestRead + 1;
    const auto stream = input.rest();

    CTesselMessageFilter whole;
    std::vector<std::uint8_t> wholeOutput;
    whole.Filter(stream, wholeOutput);

    CTesselMessageFilter cut;
    std::vector<std::uint8_t> cutOutput;
    for (std::size_t at = 0; at < stream.size(); at += readLength) {
        cut.Filter(stream.subspan(at, std::min(readLength, stream.size() - at)), cutOutput);
    }
    vnl::fuzz::require(cutOutput == wholeOutput);
    vnl::fuzz::require(cut.OversizeDropped() == whole.OversizeDropped());
    return 0;
}
