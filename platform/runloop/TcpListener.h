#pragma once
// A listening TCP socket driven by an Executor: each accepted connection
// reaches the handler on the executor's thread, to be served with
// TcpConnection::adopt or dropped. Create and destroy the listener on that
// thread; no handler runs after it is destroyed.
//
// The address is reused at once after an earlier listener on the same port
// closed (SO_REUSEADDR), so a server moved away and back does not wait out
// the old connections' TIME_WAIT.
//
// An owner that cannot serve more connections for a while pauses accepting:
// new connections then wait in the kernel's queue (their peers' bytes with
// them) until it resumes. Closing the listener resets the connections still
// waiting, so an owner that must know what they sent takes them first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/runloop/AcceptedSocket.h"
#include "platform/runloop/Executor.h"

namespace vnl::runloop {

class TcpListener {
  public:
    using AcceptHandler = std::function<void(AcceptedSocket)>;

    struct Listening {
        std::unique_ptr<TcpListener> listener;  // set when listening
        std::error_code error;                  // why not, otherwise
    };

    // Listens on a dotted IPv4 address and port (0: one the system picks).
    static Listening listen(Executor& executor, std::string_view ipv4, std::uint16_t port,
                            AcceptHandler onAccept);

    virtual ~TcpListener() = default;  // closes the socket

    // The port listened on.
    virtual std::uint16_t port() const = 0;

    // Accepting stops until resumeAccepting(); both may be called from
    // inside the handler.
    virtual void pauseAccepting() = 0;
    virtual void resumeAccepting() = 0;
    // The connections waiting to be accepted now, accepted and handed over
    // without the handler, oldest first.
    virtual std::vector<AcceptedSocket> takeWaiting() = 0;
};

}  // namespace vnl::runloop
