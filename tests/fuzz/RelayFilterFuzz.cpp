// What a relay client sends the main unit, through the relay filter: the
// stream cut into reads of the sizes the first bytes give must come out the
// same as the stream handed over whole, keep back the same bytes for the
// same reasons, and account for every byte of the stream: passed (less the
// status bytes put back for running status), kept back, or in the message
// still unfinished.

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
    std::uint64_t kept = 0;
    const auto cutKept = cut.KeptBytes();
    const auto wholeKept = whole.KeptBytes();
    for (std::size_t reason = 0; reason < cutKept.size(); ++reason) {
        vnl::fuzz::require(cutKept[reason].bytes == wholeKept[reason].bytes);
        kept += cutKept[reason].bytes;
    }
    vnl::fuzz::require(cut.RepeatedStatusBytes() == whole.RepeatedStatusBytes());
    vnl::fuzz::require(cutOutput.size() - cut.RepeatedStatusBytes() + kept +
                           cut.UnfinishedBytes() ==
                       stream.size());
    return 0;
}
