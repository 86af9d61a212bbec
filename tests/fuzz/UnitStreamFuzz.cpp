// The unit's byte stream through the product I/O processor: framing,
// identification, decoding and dispatch into the default model, in the mode
// the first byte picks (main unit or one stand-alone unit), with the rest cut
// into reads of the sizes the stream itself gives.

#include <array>

#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using Enter = void (TesselIOProcessor::*)(bool);

constexpr std::array<Enter, 4> kStandaloneModes = {
    &TesselIOProcessor::HandleChangeStandaloneKDState,
    &TesselIOProcessor::HandleChangeStandaloneKDWState,
    &TesselIOProcessor::HandleChangeStandaloneKDW2State,
    &TesselIOProcessor::HandleChangeStandaloneKyState,
};

// Reads of up to this many bytes, as the transport hands them over.
constexpr std::size_t kLongestRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    DriverContext context;
    TesselIOProcessor processor(context, nullptr);
    const std::uint8_t mode = input.byte() % (kStandaloneModes.size() + 1);
    if (mode > 0) {
        (processor.*kStandaloneModes[mode - 1])(true);
    }
    while (!input.empty()) {
        const std::size_t length = input.byte() % kLongestRead + 1;
        const auto read = input.take(length);
        processor.ProcessInput(read.data(), read.size());
    }
    return 0;
}
