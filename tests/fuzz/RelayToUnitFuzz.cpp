// What a relay client sends the unit, from the agent to the driver: the
// client's stream, cut into reads of the sizes the first byte gives, through
// the relay filter into 'VDat' records, and each record through the driver's
// handling of 'VDat' on the product I/O processor's default model.
//
// Every record holds whole messages that the driver reads as they were cut,
// within what the driver takes from one record, and the records together
// carry exactly what the filter passed, in order.

#include <vector>

#include "TesselBackgrounder/CTesselMessageFilter.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/SServerSpec.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Reads of up to this many bytes (times the step), as TCP hands them over;
// long reads are where records are cut.
constexpr std::size_t kReadSizes = 64;
constexpr std::size_t kReadStep = 256;
constexpr std::uint32_t kRelay = 0x6461772D;  // 'daw-'

// The driver's reading of a record finds whole messages that end exactly at its end.
bool ReadsWhole(std::span<const std::uint8_t> run) {
    while (!run.empty()) {
        const std::uint32_t length = ExternalUpdates::NextMessageLength(run);
        if (length == 0)
            return false;
        run = run.subspan(length);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DriverContext context;
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t readLength = (input.byte() % kReadSizes + 1) * kReadStep;
    const auto stream = input.rest();

    CTesselMessageFilter whole;
    std::vector<std::uint8_t> passed;
    whole.Filter(stream, passed);

    TesselIOProcessor processor(context, nullptr);
    ExternalUpdates updates(context);
    CTesselMessageFilter cut;
    std::vector<std::uint8_t> carried;
    const auto toDriver = [&](std::span<const std::uint8_t> run) {
        vnl::fuzz::require(!run.empty() && run.size() <= vnl::common::SServerSpec::kMaxUnitBytes);
        vnl::fuzz::require(ReadsWhole(run));
        carried.insert(carried.end(), run.begin(), run.end());
        vnl::common::SServerSpec record(kRelay, run);
        updates.HandleExternalMessage(vnl::common::message::kServerData, record.Serialize());
    };
    for (std::size_t at = 0; at < stream.size(); at += readLength) {
        cut.Filter(stream.subspan(at, std::min(readLength, stream.size() - at)),
                   vnl::common::SServerSpec::kMaxUnitBytes, toDriver);
    }
    vnl::fuzz::require(carried == passed);
    return 0;
}
