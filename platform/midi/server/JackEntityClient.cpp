#include "platform/midi/server/JackEntityClient.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::midi {
namespace {

constexpr std::size_t kRingBytes = 64 * 1024;
constexpr std::size_t kFrameHeader = sizeof(std::uint16_t);

std::string fitted(std::string name, std::size_t limit) {
    // ':' separates client and port in JACK's full port names.
    std::replace(name.begin(), name.end(), ':', '-');
    if (name.size() > limit)
        name.resize(limit);
    return name;
}

}  // namespace

JackEntityClient::JackEntityClient(Spec spec)
    : spec_(std::move(spec)),
      droppedReport_(LOG_INFO, "JACK bridge: \"" + spec_.clientName + "\"", "MIDI message(s)") {}

JackEntityClient::~JackEntityClient() {
    // Closing the client ends the process callbacks before the rings go.
    client_.reset();
}

std::unique_ptr<JackEntityClient> JackEntityClient::open(const Spec& spec, bool& serverMissing) {
    serverMissing = false;
    auto self = std::make_unique<JackEntityClient>(spec);
    std::string name =
        fitted(spec.clientName, static_cast<std::size_t>(jack_client_name_size()) - 1);
    jack_status_t status{};
    self->client_.reset(jack_client_open(name.c_str(), JackNoStartServer, &status));
    if (!self->client_) {
        serverMissing = (status & JackServerFailed) != 0;
        if (!serverMissing) {
            log::error("JACK bridge: cannot open client \"%s\" (status 0x%x)", name.c_str(),
                       static_cast<unsigned>(status));
        }
        return nullptr;
    }
    if (!self->registerPorts())
        return nullptr;
    jack_set_process_callback(self->client_.get(), &JackEntityClient::process, self.get());
    jack_on_shutdown(self->client_.get(), &JackEntityClient::serverShutDown, self.get());
    if (jack_activate(self->client_.get()) != 0) {
        log::error("JACK bridge: cannot activate client \"%s\"", name.c_str());
        return nullptr;
    }
    log::info("JACK bridge: \"%s\" is up with %zu output and %zu input ports",
              jack_get_client_name(self->client_.get()), self->sources_.size(),
              self->destinations_.size());
    return self;
}

bool JackEntityClient::registerPorts() {
    // A full port name is "client:port" within jack_port_name_size().
    const auto limit =
        static_cast<std::size_t>(jack_port_name_size() - jack_client_name_size() - 1);
    auto add = [&](const PortSpec& spec, bool output, std::vector<std::unique_ptr<Port>>& into) {
        auto port = std::make_unique<Port>();
        port->endpoint = spec.endpoint;
        std::string portName = fitted(spec.name, limit);
        port->port = jack_port_register(client_.get(), portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                        output ? JackPortIsOutput : JackPortIsInput, 0);
        port->ring.reset(jack_ringbuffer_create(kRingBytes));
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

void JackEntityClient::push(EndpointRef source, std::span<const std::uint8_t> bytes) {
    for (auto& port : sources_) {
        if (port->endpoint != source)
            continue;
        jack_ringbuffer_t* ring = port->ring.get();
        port->splitter.feed(bytes, [&](std::span<const std::uint8_t> message) {
            if (jack_ringbuffer_write_space(ring) < kFrameHeader + message.size()) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            auto length = static_cast<std::uint16_t>(message.size());
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), kFrameHeader);
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(message.data()),
                                  message.size());
        });
    }
}

void JackEntityClient::drain(const MessageSink& sink) {
    std::vector<std::uint8_t> message;
    for (auto& port : destinations_) {
        jack_ringbuffer_t* ring = port->ring.get();
        std::uint16_t length = 0;
        while (jack_ringbuffer_read_space(ring) >= kFrameHeader) {
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), kFrameHeader);
            if (jack_ringbuffer_read_space(ring) < kFrameHeader + length)
                break;
            jack_ringbuffer_read_advance(ring, kFrameHeader);
            message.resize(length);
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(message.data()), length);
            sink(port->endpoint, message);
        }
    }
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
        void* buffer = jack_port_get_buffer(port->port, frames);
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* ring = port->ring.get();
        std::uint16_t length = 0;
        while (jack_ringbuffer_read_space(ring) >= kFrameHeader) {
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), kFrameHeader);
            if (jack_ringbuffer_read_space(ring) < kFrameHeader + length)
                break;
            jack_midi_data_t* out = jack_midi_event_reserve(buffer, 0, length);
            if (!out)
                break;  // the port buffer is full: the rest waits for the next cycle
            jack_ringbuffer_read_advance(ring, kFrameHeader);
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(out), length);
        }
    }
}

void JackEntityClient::processDestinations(jack_nframes_t frames) {
    for (auto& port : destinations_) {
        void* buffer = jack_port_get_buffer(port->port, frames);
        jack_ringbuffer_t* ring = port->ring.get();
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                continue;
            if (event.size > 0xFFFF ||
                jack_ringbuffer_write_space(ring) < kFrameHeader + event.size) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            auto length = static_cast<std::uint16_t>(event.size);
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), kFrameHeader);
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.buffer), event.size);
        }
    }
}

void JackEntityClient::serverShutDown(void* self) {
    static_cast<JackEntityClient*>(self)->shutDown_.store(true, std::memory_order_release);
}

}  // namespace vnl::midi
