#pragma once
// Which user owns the far end of a loopback TCP connection. Loopback TCP has
// no peer credentials, but both ends are sockets of this machine, listed with
// their owners in /proc/net/tcp.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vnl::runloop {

class TcpPeerOwner {
  public:
    struct Endpoint {
        std::uint32_t address = 0;  // as the socket layer stores it (network order)
        std::uint16_t port = 0;     // host order
    };

    // The owner of the peer of the connected IPv4 socket fd; nothing when the
    // peer is not a socket of this machine or has gone.
    static std::optional<uid_t> ofPeer(int fd);

    // In a /proc/net/tcp listing: the owner of the socket whose own end is
    // `local` and whose far end is `remote`.
    static std::optional<uid_t> find(std::string_view table, Endpoint local, Endpoint remote);
};

}  // namespace vnl::runloop
