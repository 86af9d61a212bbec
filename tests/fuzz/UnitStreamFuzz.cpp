// The unit's byte stream through the product I/O processor: framing,
// identification, decoding and dispatch into the default model, in the mode
// the first byte picks (main unit or one stand-alone unit), with the rest cut
// into reads of the sizes the stream itself gives.
//
// How the transport cuts the stream into reads must not matter: the same
// bytes handed over one at a time must make the driver do exactly the same
// things, in the same order (messages to the unit, MIDI to applications,
// reports to the configuration application and the agent, key and mouse
// events). A message split across reads that is lost, doubled or read with
// the wrong running status shows up as a difference. The reads take the road
// that makes the calls of each message directly, the single bytes the one
// through the virtual calls: the two roads must not differ either.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "platform/events/RecordingEventSink.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using Enter = void (TesselIOProcessor::*)(bool);
using Bytes = std::vector<std::uint8_t>;

constexpr std::array<Enter, 4> kStandaloneModes = {
    &TesselIOProcessor::HandleChangeStandaloneKDState,
    &TesselIOProcessor::HandleChangeStandaloneKDWState,
    &TesselIOProcessor::HandleChangeStandaloneKDW2State,
    &TesselIOProcessor::HandleChangeStandaloneKyState,
};

// Reads of up to this many bytes, as the transport hands them over.
constexpr std::size_t kLongestRead = 64;

// One thing the driver did, as a kind and its bytes or fields.
struct Output {
    std::string kind;
    Bytes bytes;
    bool operator==(const Output&) const = default;
};

// The product processor with every road out of it recorded, then taken as
// the product takes it.
class RecordingProcessor : public TesselIOProcessor {
  public:
    // direct: framed and dispatched with the calls of each message made
    // directly, as for the product's own class; otherwise through the
    // virtual calls, as for any class derived from it.
    RecordingProcessor(DriverContext& context, bool direct)
        : TesselIOProcessor(context, nullptr), direct_(direct) {
        auto sink = std::make_unique<vnl::events::RecordingEventSink>();
        events_ = sink.get();
        Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(std::move(sink)));
        context.SetEditor(&roads_);
        context.SetHostMIDI(&roads_);
    }
    // Its own services go back in before it goes.
    ~RecordingProcessor() override { Services().Publish(); }
    RecordingProcessor(const RecordingProcessor&) = delete;
    RecordingProcessor& operator=(const RecordingProcessor&) = delete;

    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        record("unit", bytes, length);
        TesselIOProcessor::CustomQueueOutputMessage(bytes, length);
    }

    void DispatchFramedMessages() override {
        if (direct_) {
            DispatchFramedMessagesAs(*this);
        } else {
            TesselIOProcessor::DispatchFramedMessages();
        }
    }

    const std::vector<Output>& outputs() const { return outputs_; }
    const std::vector<vnl::events::RecordingEventSink::Event>& events() const {
        return events_->events();
    }

  private:
    // The roads to applications and to the configuration application and the
    // agent: recorded in the processor's one list, host MIDI then taken as
    // the processor's own service takes it.
    struct Roads : EditorLink, HostMIDIOutput {
        explicit Roads(RecordingProcessor& processor) : processor(processor) {}
        bool EditorInFront() const override {
            return processor.Services().Editor().EditorInFront();
        }
        void ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                           std::uint32_t control, std::uint32_t axis, std::int32_t value) override {
            const std::array<std::uint32_t, 6> fields{
                code, client, group, control, axis, static_cast<std::uint32_t>(value)};
            processor.record("control state", reinterpret_cast<const std::uint8_t*>(fields.data()),
                             sizeof fields);
        }
        bool SendToRelay(std::uint32_t targetID, const std::uint8_t* bytes,
                         std::uint32_t length) override {
            processor.record("relay " + std::to_string(targetID), bytes, length);
            return false;
        }
        void SendRawData(std::uint32_t signature, const std::uint8_t* bytes,
                         std::uint32_t length) override {
            processor.record("raw " + std::to_string(signature), bytes, length);
        }
        void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override {
            processor.record("host", flagged, length);
            processor.Services().HostMIDI().MIDIToHost(flagged, length);
        }
        void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) override {
            processor.record(fireNow ? "deferred, fired" : "deferred", flagged, length);
            processor.Services().HostMIDI().DeferResponse(flagged, length, fireNow);
        }
        bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const override {
            return processor.Services().HostMIDI().OwnerLockHoldsForHost(model);
        }

        RecordingProcessor& processor;
    };

    void record(std::string kind, const std::uint8_t* bytes, std::size_t length) {
        outputs_.push_back({std::move(kind), Bytes(bytes, bytes + length)});
    }

    bool direct_;
    vnl::events::RecordingEventSink* events_ = nullptr;
    std::vector<Output> outputs_;
    Roads roads_{*this};
};

// A processor of its own context, in the unit mode asked for.
struct Run {
    Run(std::uint8_t mode, bool direct) : processor(context, direct) {
        if (mode > 0) {
            (processor.*kStandaloneModes[mode - 1])(true);
        }
    }
    DriverContext context;
    RecordingProcessor processor;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.byte() % (kStandaloneModes.size() + 1);

    Run inReads(mode, true);
    Bytes stream;
    while (!input.empty()) {
        const std::size_t length = input.byte() % kLongestRead + 1;
        const auto read = input.take(length);
        inReads.processor.ProcessInput(read.data(), read.size());
        stream.insert(stream.end(), read.begin(), read.end());
    }

    Run byteByByte(mode, false);
    for (const std::uint8_t byte : stream) {
        byteByByte.processor.ProcessInput(&byte, 1);
    }
    vnl::fuzz::require(inReads.processor.outputs() == byteByByte.processor.outputs());
    vnl::fuzz::require(inReads.processor.events() == byteByByte.processor.events());
    return 0;
}
