#pragma once
// A handle on another program's named port, for sending it messages and
// requests.
//
// A request blocks the calling thread on the port's own connection until the
// reply with its sequence number arrives or the reply time-out passes; it never
// runs the caller's event loop meanwhile. Calls on one handle are serialised
// (another thread's call waits), so a handle may be shared.
//
// Once the owner of the port goes away (quits, crashes, closes the port) the
// handle is invalid for good and every call answers NoPort; look the name up
// again to reach a new owner.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ports/Status.h"
#include "platform/runloop/FdWatcher.h"

namespace vnl::ports {

class RemotePort {
  public:
    struct Lookup {
        // Ok; NoPort when no live port has that name; Refused for a bad name,
        // a port folder or an owner that is not this user's (logged);
        // TimedOut when the owner does not accept within a second; Failed.
        Status status = Status::NoPort;
        std::unique_ptr<RemotePort> port;  // set when status is Ok
    };

    struct Reply {
        // Ok: answered, bytes is the reply (possibly empty); NoReply: the
        // owner answered "no reply" or the reply time-out passed; otherwise
        // as for send().
        Status status = Status::NoReply;
        Bytes bytes;
        // NoReply because the reply time-out passed: the owner said nothing.
        bool unanswered = false;
    };

    static Lookup lookup(std::string_view name, PortOptions options = {});

    ~RemotePort();
    RemotePort(const RemotePort&) = delete;
    RemotePort& operator=(const RemotePort&) = delete;

    const std::string& name() const;

    // False once the owner has gone away.
    bool isValid() const;

    // What was sent through this handle and the owner has not read yet, in
    // bytes as the kernel counts them; lets a sender that can drop messages
    // keep its backlog on its side, where it chooses what goes.
    std::size_t unreadBytes() const;

    // One-way message. Ok: handed to the owner's socket (not yet handled);
    // TimedOut: the owner's queue stayed full for sendTimeout; NoPort;
    // TooLarge; Failed. A time-out in the middle of a multi-frame message
    // closes the connection (the owner drops the cut message), so the handle
    // becomes invalid.
    Status send(std::uint32_t code, std::span<const std::uint8_t> payload, Timeout sendTimeout);

    // Calls onRoom on the loop while the port can take a message, again and
    // again: a sender that found the port full (send() with no time-out
    // answered TimedOut) waits for room this way without blocking its loop,
    // and ends the watch in its callback. Also called once the owner has gone.
    std::unique_ptr<runloop::FdWatcher::Watch> watchRoom(runloop::FdWatcher& loop,
                                                         std::function<void()> onRoom);

    // Message that waits for the owner's answer; replyTimeout counts from the
    // moment the message was sent.
    Reply request(std::uint32_t code, std::span<const std::uint8_t> payload, Timeout sendTimeout,
                  Timeout replyTimeout);

  private:
    struct Impl;
    explicit RemotePort(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vnl::ports
