#pragma once
// What midi-server has for one client and could not hand to its port yet.
// The server never waits on a client: each message is offered to the port
// without blocking, and what the port does not take waits here, in order,
// until the port has room. The queue is bounded; when it is full the oldest
// message goes (MIDI that old is of no use to anyone), and so does MIDI that
// waited longer than kMaxAge, so a client that reads slower than a source
// sends gets recent MIDI, never a backlog. The drops are counted for the log.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/ports/RemotePort.h"

namespace vnl::midi {

class ClientQueue {
  public:
    static constexpr std::size_t kMaxMessages = 1024;
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    // Together with what the client's socket and loop still hold, MIDI that
    // reaches a client is at most about a second old.
    static constexpr std::chrono::milliseconds kMaxAge{300};
    // MIDI is handed to the client's socket only while the client has less
    // than this unread there (kernel bytes, about 30 small messages), so what
    // a slow client is late for waits here, where it ages out, rather than in
    // the socket, where it can only be read late.
    static constexpr std::size_t kMaxUnreadBytes = 32 * 1024;

    using TimePoint = std::chrono::steady_clock::time_point;
    // Notices never age: a client must learn of every change it can.
    enum class Ages { No, Yes };

    // Queues the message behind the others, dropping the oldest while the
    // queue is over its bounds.
    void push(std::uint32_t code, ports::Bytes payload, TimePoint now = {}, Ages ages = Ages::No);
    // Sends what the port takes at once, in order, after dropping what has
    // aged past kMaxAge, MIDI only while the client's unread bytes are under
    // kMaxUnreadBytes; true when all went.
    bool flush(ports::RemotePort& port, TimePoint now = {});

    std::size_t size() const { return messages_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::uint64_t dropped() const { return dropped_; }

  private:
    struct Message {
        std::uint32_t code;
        ports::Bytes payload;
        TimePoint queued;
        Ages ages;
    };

    void dropOldest();
    void dropAged(TimePoint now);

    std::deque<Message> messages_;
    std::size_t bytes_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace vnl::midi
