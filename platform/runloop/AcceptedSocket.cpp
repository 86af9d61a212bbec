/*
 * Owns an accepted socket's descriptor. It is closed on destruction or move-assignment unless
 * release handed it on, and it answers two questions about the peer before the connection is
 * served.
 */
#include "platform/runloop/AcceptedSocket.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/runloop/TcpPeerOwner.h"

namespace vnl::runloop {

AcceptedSocket::~AcceptedSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool AcceptedSocket::peerIsThisUser() const {
    const auto owner = TcpPeerOwner::ofPeer(fd_);
    // An empty owner lookup counts as another user.
    return owner && *owner == ::geteuid();
}

std::size_t AcceptedSocket::unreadBytes() const {
    int unread = 0;
    // A released descriptor or a failed ioctl reads as zero bytes.
    return fd_ >= 0 && ::ioctl(fd_, SIOCINQ, &unread) == 0 && unread > 0
               ? static_cast<std::size_t>(unread)
               : 0;
}

AcceptedSocket& AcceptedSocket::operator=(AcceptedSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        peer_ = std::move(other.peer_);
    }
    return *this;
}

}  // namespace vnl::runloop
