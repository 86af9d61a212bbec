// What a relay client sends the unit, from the agent to the driver: the
// client's stream, cut into reads of the sizes the first byte gives, through
// the relay filter into 'VDat' records, and each record through the driver's
// handling of 'VDat' on the product I/O processor's default model.
//
// Every record holds whole messages that the driver reads as they were cut,
// within what the driver takes from one record, and the records together
// carry exactly what the filter passed, in order; what the runs stand for
// (a message sent with running status is one byte shorter in the stream),
// with what the filter kept back and what is unfinished, is the whole
// stream. Each message is judged on its own, wherever the reads were cut: a
// universal or another maker's system-exclusive message is counted under
// its reason and never reaches the unit, every message that is not
// system-exclusive reaches it, in order, and every byte of the maker's own
// system-exclusive messages reaches it or is counted.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TesselBackgrounder/CTesselMessageFilter.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/SServerSpec.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/services/HardwareOutput.h"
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

enum class Kind { Other, MakersExclusive, Universal, OtherMakers };

// The rule, written from the protocol: the unit takes only its maker's
// system-exclusive messages, and none addressed to every device.
Kind KindOf(std::span<const std::uint8_t> message) {
    constexpr std::uint8_t kMaker = 0x7D;
    if (message.front() != 0xF0)
        return Kind::Other;
    if (message.size() >= 2 && (message[1] == 0x7E || message[1] == 0x7F))
        return Kind::Universal;
    return message.size() >= 2 && message[1] == kMaker ? Kind::MakersExclusive : Kind::OtherMakers;
}

template <typename Each>
void EachMessage(std::span<const std::uint8_t> bytes, Each each) {
    while (const std::uint32_t length = ExternalUpdates::NextMessageLength(bytes)) {
        each(bytes.first(length));
        bytes = bytes.subspan(length);
    }
}

// The wire to the unit: what a relay writes, and what was refused, by reason.
class RecordingWire final : public HardwareOutput {
  public:
    std::int64_t MIDIToHardware(const std::uint8_t*, std::size_t) override { return 0; }
    bool TakesRelayed(std::size_t) override { return true; }
    void RelayToHardware(std::uint32_t, const std::uint8_t* bytes, std::size_t length) override {
        written.insert(written.end(), bytes, bytes + length);
    }
    void RelayRefused(std::uint32_t, std::size_t length, std::string_view why) override {
        refused.emplace_back(length, std::string(why));
    }

    std::vector<std::uint8_t> written;
    std::vector<std::pair<std::size_t, std::string>> refused;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DriverContext context;
    vnl::fuzz::FuzzInput input(data, size);
    const std::size_t readLength = (input.byte() % kReadSizes + 1) * kReadStep;
    const auto stream = input.rest();

    CTesselMessageFilter whole;
    std::vector<std::uint8_t> passed;
    whole.Filter(stream, passed);

    RecordingWire wire;
    context.SetDriver(nullptr, &wire);
    TesselIOProcessor processor(context, nullptr);
    ExternalUpdates updates(context);
    CTesselMessageFilter cut;
    std::vector<std::uint8_t> carried;
    std::size_t standsFor = 0;
    const auto toDriver = [&](std::span<const std::uint8_t> run, std::size_t sent) {
        vnl::fuzz::require(!run.empty() && run.size() <= vnl::common::SServerSpec::kMaxUnitBytes);
        vnl::fuzz::require(ReadsWhole(run));
        vnl::fuzz::require(sent <= run.size());
        carried.insert(carried.end(), run.begin(), run.end());
        standsFor += sent;
        vnl::common::SServerSpec record(kRelay, run);
        updates.HandleExternalMessage(vnl::common::message::kServerData, record.Serialize());
    };
    for (std::size_t at = 0; at < stream.size(); at += readLength) {
        cut.Filter(stream.subspan(at, std::min(readLength, stream.size() - at)),
                   vnl::common::SServerSpec::kMaxUnitBytes, toDriver);
    }
    context.SetDriver(nullptr, nullptr);
    vnl::fuzz::require(carried == passed);
    std::uint64_t kept = 0;
    for (const auto& reason : cut.KeptBytes())
        kept += reason.bytes;
    vnl::fuzz::require(standsFor + kept + cut.UnfinishedBytes() == stream.size());

    std::vector<std::uint8_t> notExclusive;
    std::vector<std::pair<std::size_t, Kind>> refusals;
    std::size_t makersBytes = 0;
    EachMessage(carried, [&](std::span<const std::uint8_t> message) {
        const Kind kind = KindOf(message);
        if (kind == Kind::Universal || kind == Kind::OtherMakers)
            refusals.emplace_back(message.size(), kind);
        else if (kind == Kind::Other)
            notExclusive.insert(notExclusive.end(), message.begin(), message.end());
        else
            makersBytes += message.size();
    });
    // The driver's own judgements of the maker's messages (display texts no
    // display of the selected layer shows) come between the others.
    std::vector<std::pair<std::size_t, std::string>> refusedExclusive;
    std::size_t refusedMakersBytes = 0;
    for (const auto& [length, why] : wire.refused) {
        if (why.find("system-exclusive message") != std::string::npos)
            refusedExclusive.emplace_back(length, why);
        else
            refusedMakersBytes += length;
    }
    vnl::fuzz::require(refusals.size() == refusedExclusive.size());
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        const bool universal = refusedExclusive[i].second.find("universal") != std::string::npos;
        vnl::fuzz::require(refusedExclusive[i].first == refusals[i].first &&
                           universal == (refusals[i].second == Kind::Universal));
    }
    std::vector<std::uint8_t> arrivedNotExclusive;
    std::size_t arrivedMakersBytes = 0;
    vnl::fuzz::require(ReadsWhole(wire.written));
    EachMessage(wire.written, [&](std::span<const std::uint8_t> message) {
        const Kind kind = KindOf(message);
        vnl::fuzz::require(kind != Kind::Universal && kind != Kind::OtherMakers);
        if (kind == Kind::Other)
            arrivedNotExclusive.insert(arrivedNotExclusive.end(), message.begin(), message.end());
        else
            arrivedMakersBytes += message.size();
    });
    vnl::fuzz::require(arrivedNotExclusive == notExclusive);
    vnl::fuzz::require(arrivedMakersBytes + refusedMakersBytes == makersBytes);
    return 0;
}
