#pragma once
// What midi-server has for one client and could not hand to its port yet.
// The server never waits on a client: each message is offered to the port
// without blocking, and what the port does not take waits here, in order,
// until the port has room. The queue is bounded; when it is full the oldest
// message goes (MIDI that old is of no use to anyone), and the drops are
// counted for the log.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/ports/RemotePort.h"

namespace vnl::midi {

class ClientQueue {
  public:
    static constexpr std::size_t kMaxMessages = 1024;
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // Queues the message behind the others, dropping the oldest while the
    // queue is over its bounds.
    void push(std::uint32_t code, ports::Bytes payload);
    // Sends what the port takes at once, in order; true when all went.
    bool flush(ports::RemotePort& port);

    std::size_t size() const { return messages_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::uint64_t dropped() const { return dropped_; }

  private:
    struct Message {
        std::uint32_t code;
        ports::Bytes payload;
    };

    void dropOldest();

    std::deque<Message> messages_;
    std::size_t bytes_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace vnl::midi
