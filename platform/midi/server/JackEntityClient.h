#pragma once
// One public entity as a JACK client: a MIDI output port per source and a MIDI
// input port per destination. The process callback only moves bytes between
// the JACK port buffers and lock-free single-reader single-writer rings; the
// executor side fills and drains those rings.
//
// Ring frames: a 16-bit length (host order) and the bytes of one MIDI message.

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/MessageSplitter.h"
#include "platform/midi/Types.h"

namespace vnl::midi {

class JackEntityClient {
  public:
    struct PortSpec {
        EndpointRef endpoint = kNoObject;
        std::string name;
        bool operator==(const PortSpec&) const = default;
    };
    struct Spec {
        std::string clientName;
        std::vector<PortSpec> sources;       // become JACK output ports
        std::vector<PortSpec> destinations;  // become JACK input ports
        bool operator==(const Spec&) const = default;
    };
    using MessageSink =
        std::function<void(EndpointRef destination, std::span<const std::uint8_t> message)>;

    // The active client, or nullptr (serverMissing tells whether no JACK
    // server runs, as opposed to another failure, which is logged).
    static std::unique_ptr<JackEntityClient> open(const Spec& spec, bool& serverMissing);
    // Not yet connected: open() is the way in.
    explicit JackEntityClient(Spec spec);
    ~JackEntityClient();
    JackEntityClient(const JackEntityClient&) = delete;
    JackEntityClient& operator=(const JackEntityClient&) = delete;

    const Spec& spec() const { return spec_; }
    bool hasSource(EndpointRef source) const;
    // Executor side: MIDI from a driver's source towards JACK applications.
    void push(EndpointRef source, std::span<const std::uint8_t> bytes);
    // Executor side: what JACK applications sent to the destinations.
    void drain(const MessageSink& sink);
    // True once the JACK server has shut this client down (serverShutDown).
    bool shutDown() const { return shutDown_.load(std::memory_order_acquire); }

  private:
    struct Port {
        EndpointRef endpoint = kNoObject;
        jack_port_t* port = nullptr;
        std::unique_ptr<jack_ringbuffer_t, void (*)(jack_ringbuffer_t*)> ring{nullptr,
                                                                              jack_ringbuffer_free};
        MessageSplitter splitter;  // sources only, executor side
    };
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };

    bool registerPorts();
    static int process(jack_nframes_t frames, void* self);
    static void serverShutDown(void* self);
    void processSources(jack_nframes_t frames);
    void processDestinations(jack_nframes_t frames);

    Spec spec_;
    std::unique_ptr<jack_client_t, ClientCloser> client_;
    std::vector<std::unique_ptr<Port>> sources_;
    std::vector<std::unique_ptr<Port>> destinations_;
    std::atomic<bool> shutDown_{false};
    // Counted on JACK's thread, told from the loop's.
    std::atomic<std::uint32_t> dropped_{0};
    log::DropReport droppedReport_;
};

}  // namespace vnl::midi
