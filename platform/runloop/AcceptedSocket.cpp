#include "platform/runloop/AcceptedSocket.h"

#include <unistd.h>

#include "platform/runloop/TcpPeerOwner.h"

namespace vnl::runloop {

AcceptedSocket::~AcceptedSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool AcceptedSocket::peerIsThisUser() const {
    const auto owner = TcpPeerOwner::ofPeer(fd_);
    return owner && *owner == ::geteuid();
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
