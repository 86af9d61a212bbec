#pragma once
// One public entity as a JACK client: a MIDI output port per source and a MIDI
// input port per destination, through one JACK library. The process callback
// only moves bytes between the JACK port buffers and lock-free single-reader
// single-writer rings; the executor side fills and drains those rings. JACK's
// notices of connections and of ports that appear only raise flags the
// executor side takes.
//
// Opening, connecting and closing wait on the server: they run on the
// bridge's worker (JackWorker). The rest never waits on it and runs on the
// bridge's executor.
//
// Ring frames: a 16-bit length (host order) and the bytes of one MIDI message.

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
#include "platform/midi/server/JackLibrary.h"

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
    // server answered, as opposed to another failure, which is logged).
    static std::unique_ptr<JackEntityClient> open(JackLibrary& library, const Spec& spec,
                                                  bool& serverMissing);
    // Not yet connected: open() is the way in.
    JackEntityClient(JackLibrary& library, Spec spec);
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

    // Whether a connection of this client's ports changed, or a port
    // appeared anywhere, since the last call.
    bool takeConnectionsChanged() { return connectionsChanged_.exchange(false); }
    bool takePortsAppeared() { return portsAppeared_.exchange(false); }
    // The endpoints of every port of this client.
    std::vector<EndpointRef> endpoints() const;
    // The full names of the ports the endpoint's port is connected to now.
    std::vector<std::string> connections(EndpointRef endpoint) const;
    // Whether a port of that full name exists now.
    bool portExists(const std::string& name) const;
    // The endpoint's port's full name ("client:port").
    std::string portName(EndpointRef endpoint) const;
    // Worker side: connects the endpoint's port with another port, in the
    // direction MIDI flows; true when they are connected.
    bool connect(EndpointRef endpoint, const std::string& other);

  private:
    struct Port {
        explicit Port(JackLibrary& library) : ring(nullptr, library.jack_ringbuffer_free) {}
        EndpointRef endpoint = kNoObject;
        bool output = false;
        jack_port_t* port = nullptr;
        std::unique_ptr<jack_ringbuffer_t, void (*)(jack_ringbuffer_t*)> ring;
        MessageSplitter splitter;  // sources only, executor side
    };
    struct ClientCloser {
        JackLibrary* library;
        void operator()(jack_client_t* client) const { library->jack_client_close(client); }
    };

    bool registerPorts();
    const Port* findPort(EndpointRef endpoint) const;
    static int process(jack_nframes_t frames, void* self);
    static void serverShutDown(void* self);
    static void portConnected(jack_port_id_t a, jack_port_id_t b, int connected, void* self);
    static void portRegistered(jack_port_id_t port, int registered, void* self);
    void processSources(jack_nframes_t frames);
    void processDestinations(jack_nframes_t frames);

    JackLibrary& jack_;
    Spec spec_;
    std::unique_ptr<jack_client_t, ClientCloser> client_;
    std::vector<std::unique_ptr<Port>> sources_;
    std::vector<std::unique_ptr<Port>> destinations_;
    std::atomic<bool> shutDown_{false};
    std::atomic<bool> connectionsChanged_{false};
    std::atomic<bool> portsAppeared_{false};
    // Counted on JACK's thread, told from the loop's.
    std::atomic<std::uint32_t> dropped_{0};
    log::DropReport droppedReport_;
};

}  // namespace vnl::midi
