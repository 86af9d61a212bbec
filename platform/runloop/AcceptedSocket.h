#pragma once
// A connection a TcpListener has just accepted, not yet served: it owns the
// descriptor (closed when dropped) until TcpConnection::adopt takes it.

#include <cstddef>
#include <string>
#include <utility>

namespace vnl::runloop {

class AcceptedSocket {
  public:
    AcceptedSocket(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    ~AcceptedSocket();
    AcceptedSocket(AcceptedSocket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), peer_(std::move(other.peer_)) {}
    AcceptedSocket& operator=(AcceptedSocket&& other) noexcept;
    AcceptedSocket(const AcceptedSocket&) = delete;
    AcceptedSocket& operator=(const AcceptedSocket&) = delete;

    // The peer's address and port, "127.0.0.1:50312".
    const std::string& peer() const { return peer_; }
    // Whether the process at the other end belongs to this user.
    bool peerIsThisUser() const;
    // What the peer sent that waits unread: gone once the socket closes.
    std::size_t unreadBytes() const;
    // Hands the descriptor over; the socket no longer closes it.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
    std::string peer_;
};

}  // namespace vnl::runloop
