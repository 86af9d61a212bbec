#pragma once
// A listening TCP socket driven by an Executor: each accepted connection
// reaches the handler on the executor's thread, to be served with
// TcpConnection::adopt or dropped. Create and destroy the listener on that
// thread; no handler runs after it is destroyed.
//
// The address is reused at once after an earlier listener on the same port
// closed (SO_REUSEADDR), so a server moved away and back does not wait out
// the old connections' TIME_WAIT.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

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
};

}  // namespace vnl::runloop
