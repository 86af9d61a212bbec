#pragma once
// A JACK application for tests beside a private JACK server: one MIDI output
// that sends a note or any message on request and one MIDI input that records
// every message it receives; and connecting ports to a client that may not be
// active yet.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/midi/MidiTestSupport.h"

namespace vnl::midi::test {

// A JACK application with one MIDI output and one MIDI input.
class JackProbe {
  public:
    JackProbe() {
        client_ = jack_client_open("vnl-probe", JackNoStartServer, nullptr);
        if (!client_)
            return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        received_ = jack_ringbuffer_create(4096);
        outgoing_ = jack_ringbuffer_create(4096);
        jack_set_process_callback(client_, &JackProbe::process, this);
        jack_activate(client_);
    }
    ~JackProbe() {
        if (client_)
            jack_client_close(client_);
        if (received_)
            jack_ringbuffer_free(received_);
        if (outgoing_)
            jack_ringbuffer_free(outgoing_);
    }
    bool ok() const { return client_ && out_ && in_; }
    jack_client_t* client() const { return client_; }
    std::string name(const char* port) const {
        return std::string(jack_get_client_name(client_)) + ":" + port;
    }

    // The note goes out in the next process cycle.
    void sendNote() { sendNote_.store(true); }
    // A whole message of at most 255 bytes goes out in a coming process
    // cycle, after those sent before; false when it does not fit.
    bool send(const std::vector<std::uint8_t>& message) {
        if (message.empty() || message.size() > 255 ||
            jack_ringbuffer_write_space(outgoing_) < message.size() + 1)
            return false;
        const auto length = static_cast<std::uint8_t>(message.size());
        jack_ringbuffer_write(outgoing_, reinterpret_cast<const char*>(&length), 1);
        jack_ringbuffer_write(outgoing_, reinterpret_cast<const char*>(message.data()), length);
        return true;
    }

    // Only whole messages: the process thread may be half-way through one.
    std::vector<std::vector<std::uint8_t>> received() {
        std::uint8_t length = 0;
        while (jack_ringbuffer_peek(received_, reinterpret_cast<char*>(&length), 1) == 1 &&
               jack_ringbuffer_read_space(received_) >= std::size_t{length} + 1u) {
            jack_ringbuffer_read_advance(received_, 1);
            std::vector<std::uint8_t> message(length);
            jack_ringbuffer_read(received_, reinterpret_cast<char*>(message.data()), length);
            messages_.push_back(std::move(message));
        }
        return messages_;
    }

  private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackProbe*>(arg);
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        if (self->sendNote_.exchange(false)) {
            const jack_midi_data_t note[] = {0x90, 0x3C, 0x64};
            jack_midi_event_write(out, 0, note, sizeof note);
        }
        self->writeOutgoing(out);
        void* in = jack_port_get_buffer(self->in_, frames);
        for (std::uint32_t i = 0; i < jack_midi_get_event_count(in); ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size > 255)
                continue;
            if (jack_ringbuffer_write_space(self->received_) < event.size + 1)
                continue;
            auto length = static_cast<std::uint8_t>(event.size);
            jack_ringbuffer_write(self->received_, reinterpret_cast<const char*>(&length), 1);
            jack_ringbuffer_write(self->received_, reinterpret_cast<const char*>(event.buffer),
                                  event.size);
        }
        return 0;
    }

    // Only whole messages: the length byte may be there before its message.
    void writeOutgoing(void* out) {
        std::uint8_t length = 0;
        std::uint8_t message[255];
        while (jack_ringbuffer_peek(outgoing_, reinterpret_cast<char*>(&length), 1) == 1 &&
               jack_ringbuffer_read_space(outgoing_) >= std::size_t{length} + 1u) {
            jack_ringbuffer_read_advance(outgoing_, 1);
            jack_ringbuffer_read(outgoing_, reinterpret_cast<char*>(message), length);
            jack_midi_event_write(out, 0, message, length);
        }
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_ringbuffer_t* received_ = nullptr;
    jack_ringbuffer_t* outgoing_ = nullptr;
    std::atomic<bool> sendNote_{false};
    std::vector<std::vector<std::uint8_t>> messages_;
};

// A bridge client may be registered but not yet active: retry the connection.
inline bool connectPorts(jack_client_t* client, const std::string& from, const std::string& to) {
    return eventually([&] {
        int result = jack_connect(client, from.c_str(), to.c_str());
        return result == 0 || result == EEXIST;
    });
}

inline bool contains(const std::vector<std::vector<std::uint8_t>>& messages,
                     const std::vector<std::uint8_t>& wanted) {
    for (const auto& m : messages) {
        if (m == wanted)
            return true;
    }
    return false;
}

}  // namespace vnl::midi::test
