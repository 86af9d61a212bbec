/*
 * Each public entity becomes one JACK client. open() connects without starting a server, registers
 * an output port per source and an input port per destination, each with its own byte ring, then
 * sets the callbacks and activates the client. On the executor, push() frames a source's messages
 * into its ring and drain() hands destination messages to a sink; on JACK's thread, process()
 * moves those frames into port buffers and incoming events into rings. Messages that do not fit
 * are counted and reported from drain().
 */
#include "platform/midi/server/JackEntityClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::midi {
namespace {

constexpr std::size_t kRingBytes = 64 * 1024;
constexpr std::size_t kFrameHeader = sizeof(std::uint16_t);

// Example: "Keys:A" becomes "Keys-A", and anything past `limit` bytes is then cut off.
std::string fitted(std::string name, std::size_t limit) {
    // ':' separates client and port in JACK's full port names.
    std::replace(name.begin(), name.end(), ':', '-');
    if (name.size() > limit)
        name.resize(limit);
    return name;
}

}  // namespace

JackEntityClient::JackEntityClient(JackLibrary& library, Spec spec)
    : jack_(library),
      spec_(std::move(spec)),
      client_(nullptr, ClientCloser{&library}),
      droppedReport_(LOG_INFO, "JACK bridge: \"" + spec_.clientName + "\"", "MIDI message(s)") {}

JackEntityClient::~JackEntityClient() {
    // Closing the client ends the process callbacks before the rings go.
    client_.reset();
}

std::unique_ptr<JackEntityClient> JackEntityClient::open(JackLibrary& library, const Spec& spec,
                                                         bool& serverMissing) {
    serverMissing = false;
    auto self = std::make_unique<JackEntityClient>(library, spec);
    auto& jack = self->jack_;
    std::string name =
        fitted(spec.clientName, static_cast<std::size_t>(jack.jack_client_name_size()) - 1);
    jack_status_t status{};
    // JackNoStartServer makes a missing server a failure here instead of starting one. On any
    // early return below, `self` closes whatever was opened.
    self->client_.reset(jack.jack_client_open(name.c_str(), JackNoStartServer, &status));
    if (!self->client_) {
        // JackServerFailed means no server could be reached; that case is left to the caller, and
        // other failures are logged here.
        serverMissing = (status & JackServerFailed) != 0;
        if (!serverMissing) {
            log::error("JACK bridge: cannot open client \"%s\" (status 0x%x)", name.c_str(),
                       static_cast<unsigned>(status));
        }
        return nullptr;
    }
    if (!self->registerPorts())
        return nullptr;
    jack_client_t* client = self->client_.get();
    // The context pointer is the heap object, whose address stays the same when `self` is
    // returned. The callbacks must be set before jack_activate.
    jack.jack_set_process_callback(client, &JackEntityClient::process, self.get());
    jack.jack_on_shutdown(client, &JackEntityClient::serverShutDown, self.get());
    jack.jack_set_port_connect_callback(client, &JackEntityClient::portConnected, self.get());
    jack.jack_set_port_registration_callback(client, &JackEntityClient::portRegistered,
                                             self.get());
    if (jack.jack_activate(client) != 0) {
        log::error("JACK bridge: cannot activate client \"%s\"", name.c_str());
        return nullptr;
    }
    log::info("JACK bridge: \"%s\" is up with %zu output and %zu input ports",
              jack.jack_get_client_name(client), self->sources_.size(),
              self->destinations_.size());
    return self;
}

bool JackEntityClient::registerPorts() {
    // A full port name is "client:port" within jack_port_name_size().
    const auto limit =
        static_cast<std::size_t>(jack_.jack_port_name_size() - jack_.jack_client_name_size() - 1);
    auto add = [&](const PortSpec& spec, bool output, std::vector<std::unique_ptr<Port>>& into) {
        auto port = std::make_unique<Port>(jack_);
        port->endpoint = spec.endpoint;
        port->output = output;
        std::string portName = fitted(spec.name, limit);
        port->port = jack_.jack_port_register(client_.get(), portName.c_str(),
                                              JACK_DEFAULT_MIDI_TYPE,
                                              output ? JackPortIsOutput : JackPortIsInput, 0);
        port->ring.reset(jack_.jack_ringbuffer_create(kRingBytes));
        // Either failure stops registration, and open() then drops the whole client.
        if (!port->port || !port->ring) {
            log::error("JACK bridge: cannot register port \"%s\"", portName.c_str());
            return false;
        }
        into.push_back(std::move(port));
        return true;
    };
    for (const auto& s : spec_.sources) {
        if (!add(s, true, sources_))
            return false;
    }
    for (const auto& d : spec_.destinations) {
        if (!add(d, false, destinations_))
            return false;
    }
    return true;
}

bool JackEntityClient::hasSource(EndpointRef source) const {
    return std::any_of(sources_.begin(), sources_.end(),
                       [source](const auto& p) { return p->endpoint == source; });
}

const JackEntityClient::Port* JackEntityClient::findPort(EndpointRef endpoint) const {
    for (const auto* ports : {&sources_, &destinations_}) {
        for (const auto& port : *ports) {
            if (port->endpoint == endpoint)
                return port.get();
        }
    }
    return nullptr;
}

std::vector<EndpointRef> JackEntityClient::endpoints() const {
    std::vector<EndpointRef> all;
    for (const auto* ports : {&sources_, &destinations_}) {
        for (const auto& port : *ports)
            all.push_back(port->endpoint);
    }
    return all;
}

std::vector<std::string> JackEntityClient::connections(EndpointRef endpoint) const {
    const Port* port = findPort(endpoint);
    if (!port)
        return {};
    std::vector<std::string> names;
    // JACK returns a NULL-terminated array, or NULL when there are no connections; the array must
    // be released with jack_free.
    if (const char** connected = jack_.jack_port_get_connections(port->port)) {
        for (const char** name = connected; *name; ++name)
            names.emplace_back(*name);
        jack_.jack_free(static_cast<void*>(connected));
    }
    return names;
}

bool JackEntityClient::portExists(const std::string& name) const {
    return jack_.jack_port_by_name(client_.get(), name.c_str()) != nullptr;
}

std::string JackEntityClient::portName(EndpointRef endpoint) const {
    const Port* port = findPort(endpoint);
    // Empty for an endpoint that has no port here.
    return port ? jack_.jack_port_name(port->port) : std::string();
}

bool JackEntityClient::connect(EndpointRef endpoint, const std::string& other) {
    const Port* port = findPort(endpoint);
    if (!port)
        return false;
    const std::string own = jack_.jack_port_name(port->port);
    // Example: an output port "Synth:Keys out" with other "app:in" connects from Synth:Keys out to
    // app:in; for an input port the two names are swapped.
    const std::string& from = port->output ? own : other;
    const std::string& to = port->output ? other : own;
    const int result = jack_.jack_connect(client_.get(), from.c_str(), to.c_str());
    // EEXIST means the two ports were already connected, which counts as success.
    return result == 0 || result == EEXIST;
}

void JackEntityClient::push(EndpointRef source, std::span<const std::uint8_t> bytes) {
    for (auto& port : sources_) {
        if (port->endpoint != source)
            continue;
        jack_ringbuffer_t* ring = port->ring.get();
        port->splitter.feed(bytes, [&](std::span<const std::uint8_t> message) {
            // A frame is written only whole. If the header and the message do not both fit, the
            // message is dropped and counted, so the reader never meets half a frame.
            if (jack_.jack_ringbuffer_write_space(ring) < kFrameHeader + message.size()) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            // A ring's write space stays below kRingBytes, so any message that passed the check
            // fits the 16-bit length.
            auto length = static_cast<std::uint16_t>(message.size());
            jack_.jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length),
                                        kFrameHeader);
            jack_.jack_ringbuffer_write(ring, reinterpret_cast<const char*>(message.data()),
                                        message.size());
        });
    }
}

void JackEntityClient::drain(const MessageSink& sink) {
    std::vector<std::uint8_t> message;
    for (auto& port : destinations_) {
        jack_ringbuffer_t* ring = port->ring.get();
        std::uint16_t length = 0;
        // The length is peeked, not consumed, until the whole frame is readable; a frame still
        // being written waits for a later drain().
        while (jack_.jack_ringbuffer_read_space(ring) >= kFrameHeader) {
            jack_.jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), kFrameHeader);
            if (jack_.jack_ringbuffer_read_space(ring) < kFrameHeader + length)
                break;
            jack_.jack_ringbuffer_read_advance(ring, kFrameHeader);
            message.resize(length);
            jack_.jack_ringbuffer_read(ring, reinterpret_cast<char*>(message.data()), length);
            // `message` is reused across frames, so the span handed to the sink is valid only
            // during the call.
            sink(port->endpoint, message);
        }
    }
    // Drops counted by both push() and the process callback are reported here, on the executor,
    // and the counter starts again from zero.
    if (std::uint32_t n = dropped_.exchange(0, std::memory_order_relaxed)) {
        droppedReport_.add(n, "its ring is full");
    }
}

int JackEntityClient::process(jack_nframes_t frames, void* self) {
    auto* client = static_cast<JackEntityClient*>(self);
    client->processSources(frames);
    client->processDestinations(frames);
    return 0;
}

void JackEntityClient::processSources(jack_nframes_t frames) {
    for (auto& port : sources_) {
        void* buffer = jack_.jack_port_get_buffer(port->port, frames);
        // The output buffer is cleared every cycle, so events from an earlier cycle are not sent
        // again.
        jack_.jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* ring = port->ring.get();
        std::uint16_t length = 0;
        while (jack_.jack_ringbuffer_read_space(ring) >= kFrameHeader) {
            jack_.jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), kFrameHeader);
            if (jack_.jack_ringbuffer_read_space(ring) < kFrameHeader + length)
                break;
            // Every event is placed at frame 0 of the cycle.
            jack_midi_data_t* out = jack_.jack_midi_event_reserve(buffer, 0, length);
            if (!out)
                break;  // the port buffer is full: the rest waits for the next cycle
            // The header is consumed only after the reservation succeeds, so a frame that did not
            // fit stays whole in the ring for the next cycle.
            jack_.jack_ringbuffer_read_advance(ring, kFrameHeader);
            jack_.jack_ringbuffer_read(ring, reinterpret_cast<char*>(out), length);
        }
    }
}

void JackEntityClient::processDestinations(jack_nframes_t frames) {
    for (auto& port : destinations_) {
        void* buffer = jack_.jack_port_get_buffer(port->port, frames);
        jack_ringbuffer_t* ring = port->ring.get();
        const std::uint32_t count = jack_.jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            // Events that cannot be read, or that carry no bytes, are skipped without being
            // counted.
            if (jack_.jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                continue;
            // An event longer than 0xFFFF bytes cannot be framed with a 16-bit length.
            if (event.size > 0xFFFF ||
                jack_.jack_ringbuffer_write_space(ring) < kFrameHeader + event.size) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            auto length = static_cast<std::uint16_t>(event.size);
            jack_.jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length),
                                        kFrameHeader);
            jack_.jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.buffer),
                                        event.size);
        }
    }
}

void JackEntityClient::serverShutDown(void* self) {
    // The release store pairs with the acquire load in shutDown().
    static_cast<JackEntityClient*>(self)->shutDown_.store(true, std::memory_order_release);
}

void JackEntityClient::portConnected(jack_port_id_t, jack_port_id_t, int, void* self) {
    // The port ids and the direction are ignored; only the fact of a change is kept.
    static_cast<JackEntityClient*>(self)->connectionsChanged_.store(true);
}

void JackEntityClient::portRegistered(jack_port_id_t, int registered, void* self) {
    // Unregistrations are ignored; only a port that appears sets the flag.
    if (registered)
        static_cast<JackEntityClient*>(self)->portsAppeared_.store(true);
}

}  // namespace vnl::midi
