// Bytes per second through the I/O processor's input road (ring, framing and
// dispatch, with a decoder that decodes nothing) for a mix of what the unit
// sends: notes with and without running status, encoder and fader
// controllers, short system-exclusive messages and real-time bytes, read in
// TCP-segment-sized pieces. ALSA's byte encoder (snd_midi_event_encode) runs
// on the same pieces for comparison; both figures and their ratio are printed.
// Usage: framing_bench [passes]

#include <alsa/asoundlib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kStreamSize = 1 << 16;
constexpr std::size_t kReadSize = 1460;

Bytes RealisticStream() {
    std::mt19937 random(1);
    auto below = [&](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
    Bytes stream;
    std::uint8_t running = 0;
    while (stream.size() < kStreamSize) {
        const unsigned kind = below(100);
        if (kind < 45) {  // key press or release, often under running status
            const std::uint8_t status = 0x90;
            if (running != status || below(2) == 0) {
                stream.push_back(status);
                running = status;
            }
            stream.push_back(below(128));
            stream.push_back(below(2) ? 0x7F : 0x00);
        } else if (kind < 85) {  // encoder step or fader move
            const std::uint8_t status = below(2) ? 0xB0 : 0xB6;
            if (running != status) {
                stream.push_back(status);
                running = status;
            }
            stream.push_back(below(64));
            stream.push_back(below(2) ? 0x01 : 0x7F);
        } else if (kind < 95) {  // identity reply, shuttle reply, status
            stream.insert(stream.end(), {0xF0, 0x7D, 0x25});
            const std::size_t body = 2 + below(14);
            for (std::size_t i = 0; i < body; ++i) {
                stream.push_back(below(128));
            }
            stream.push_back(0xF7);
            running = 0;
        } else {  // screen-data acknowledgement
            stream.push_back(0xF8);
        }
    }
    return stream;
}

const Bytes& Stream() {
    static const Bytes stream = RealisticStream();
    return stream;
}

// Takes every message as decoded and does nothing with it: what is timed is
// framing and the dispatch road around the decoder.
class NoOpDecodingProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;
    std::optional<ControlEvent> ParseMessage(const std::uint8_t*, std::uint32_t) override {
        ++messages;
        return ControlEvent{vnl::common::ControlGroup::MKeys};
    }
    // As the product's processor does.
    void DispatchFramedMessages() override { DispatchFramedMessagesAs(*this); }
    std::uint64_t messages = 0;
};

template <typename Read>
void ForEachRead(const Bytes& stream, Read read) {
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
        read(stream.data() + at, std::min(kReadSize, stream.size() - at));
    }
}

// One pass over the stream, read by read, through our input road.
class OurRoad {
  public:
    void Pass(const Bytes& stream) {
        ForEachRead(stream, [&](const std::uint8_t* bytes, std::size_t n) {
            processor_.ProcessInput(bytes, n);
        });
    }
    std::uint64_t Messages() const { return processor_.messages; }

  private:
    DriverContext context_;
    NoOpDecodingProcessor processor_{context_};
};

// The same pass through ALSA's encoder, one event at a time.
class AlsaRoad {
  public:
    AlsaRoad() {
        if (snd_midi_event_new(256, &encoder_) < 0) {
            encoder_ = nullptr;
        }
    }
    ~AlsaRoad() {
        if (encoder_) {
            snd_midi_event_free(encoder_);
        }
    }
    AlsaRoad(const AlsaRoad&) = delete;
    AlsaRoad& operator=(const AlsaRoad&) = delete;

    bool Ready() const { return encoder_ != nullptr; }
    void Pass(const Bytes& stream) {
        ForEachRead(stream, [&](const std::uint8_t* bytes, std::size_t n) {
            long left = static_cast<long>(n);
            while (left > 0) {
                snd_seq_event_t event;
                const long used = snd_midi_event_encode(encoder_, bytes, left, &event);
                if (used <= 0) {
                    break;
                }
                bytes += used;
                left -= used;
                if (event.type != SND_SEQ_EVENT_NONE) {
                    ++events_;
                    benchmark::DoNotOptimize(event);
                }
            }
        });
    }
    std::uint64_t Messages() const { return events_; }

  private:
    snd_midi_event_t* encoder_ = nullptr;
    std::uint64_t events_ = 0;
};

using Clock = std::chrono::steady_clock;

template <typename Road>
double SecondsForPass(Road& road, const Bytes& stream) {
    const auto start = Clock::now();
    road.Pass(stream);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Passes of the two roads alternate, so that both see the same load on the
// machine; the best pass of each is the figure least disturbed by it.
int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const Bytes& stream = Stream();
    OurRoad ours;
    AlsaRoad alsa;
    if (!alsa.Ready()) {
        std::fprintf(stderr, "snd_midi_event_new failed\n");
        return 1;
    }
    ours.Pass(stream);  // warm-up
    alsa.Pass(stream);
    std::vector<double> ourTimes, alsaTimes;
    for (int i = 0; i < passes; ++i) {
        ourTimes.push_back(SecondsForPass(ours, stream));
        alsaTimes.push_back(SecondsForPass(alsa, stream));
    }
    const double size = static_cast<double>(stream.size());
    const double ourBest = size / *std::min_element(ourTimes.begin(), ourTimes.end());
    const double alsaBest = size / *std::min_element(alsaTimes.begin(), alsaTimes.end());
    const double ourMedian = size / Median(ourTimes);
    const double alsaMedian = size / Median(alsaTimes);
    std::printf("stream: %zu bytes, %llu messages per pass, reads of %zu bytes, %d passes each\n",
                stream.size(), static_cast<unsigned long long>(ours.Messages() / (passes + 1)),
                kReadSize, passes);
    std::printf("ALSA events per pass: %llu\n",
                static_cast<unsigned long long>(alsa.Messages() / (passes + 1)));
    std::printf("                              best pass      median pass\n");
    std::printf("framing + dispatch:        %8.1f MB/s    %8.1f MB/s\n", ourBest / 1e6,
                ourMedian / 1e6);
    std::printf("ALSA snd_midi_event_encode: %7.1f MB/s    %8.1f MB/s\n", alsaBest / 1e6,
                alsaMedian / 1e6);
    std::printf("ratio:                     %8.2f         %8.2f   (aim: at least 3)\n",
                ourBest / alsaBest, ourMedian / alsaMedian);
    return 0;
}
