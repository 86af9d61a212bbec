/*
 * Sends and receives frames on one connected SOCK_SEQPACKET socket, one frame per packet: an
 * encoded header of kFrameHeaderSize bytes followed by at most kMaxFragment payload bytes. Every
 * send and receive is non-blocking. sendMessage splits a payload into frames that share one
 * deadline, and sendFrame waits for room through waitFor only when the kernel's queue is full. The
 * other methods read the peer's state through poll, getsockopt and ioctl, and none of them reads a
 * frame.
 */
#include "platform/ports/PacketSocket.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::ports {
namespace {

// Milliseconds left until deadline, rounded up so a wait never ends early.
int millisecondsUntil(PacketSocket::Deadline deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    // A deadline already passed gives 0, so poll only samples the socket and returns at once.
    if (left <= std::chrono::steady_clock::duration::zero()) {
        return 0;
    }
    // Each poll waits at most a minute and waitFor polls again until the deadline: a deadline 90 s
    // away takes a wait of 60 000 ms, then one of 30 000 ms.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

// True when poll reports any event, a hang-up or error included, which the caller's next send or
// receive then reports. False on a poll failure or once the deadline is reached. A signal restarts
// the wait with the time then left.
bool waitFor(int fd, short events, PacketSocket::Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, millisecondsUntil(deadline));
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

}  // namespace

PacketSocket::Sent PacketSocket::sendFrame(const FrameHeader& header,
                                           std::span<const std::uint8_t> fragment,
                                           Deadline deadline) {
    std::uint8_t head[kFrameHeaderSize];
    encodeFrameHeader(header, head);
    // Header and fragment go out as one packet from two buffers, with no copy; the const_cast only
    // fits iovec's type, since sendmsg only reads the buffers.
    iovec parts[2] = {{head, sizeof head},
                      {const_cast<std::uint8_t*>(fragment.data()), fragment.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = fragment.empty() ? 1 : 2;
    for (;;) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE. A seqpacket send takes
        // the whole packet or fails, so any non-negative result means the frame went.
        if (sendmsg(fd_.get(), &message, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
            return Sent::Ok;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            return Sent::PeerGone;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            VNL_LOG_LIMITED(LOG_ERR, "Port send failed: %s", std::strerror(errno));
            return Sent::Failed;
        }
        // The peer's queue is full: wait for room, up to the deadline.
        if (!waitFor(fd_.get(), POLLOUT, deadline)) {
            return Sent::TimedOut;
        }
    }
}

PacketSocket::Sent PacketSocket::sendMessage(FrameHeader header,
                                             std::span<const std::uint8_t> payload,
                                             Deadline deadline) {
    std::size_t offset = 0;
    // The do-while sends one frame even for an empty payload. Every frame but the last carries
    // kMore: a payload of 2.5 times kMaxFragment goes as three frames, the first two marked.
    do {
        const std::size_t size = std::min(kMaxFragment, payload.size() - offset);
        FrameHeader part = header;
        if (offset + size < payload.size()) {
            part.flags |= frame_flags::kMore;
        }
        const Sent sent = sendFrame(part, payload.subspan(offset, size), deadline);
        // A timeout on the first frame leaves the peer with nothing, so the connection stays
        // usable; a timeout after it leaves the peer holding a cut message.
        if (sent == Sent::TimedOut && offset > 0) {
            return Sent::TimedOutPartway;
        }
        if (sent != Sent::Ok) {
            return sent;
        }
        offset += size;
    } while (offset < payload.size());
    return Sent::Ok;
}

PacketSocket::Received PacketSocket::receiveFrame(FrameHeader& header, Bytes& fragment) {
    // Room for the largest frame; after the first call this resize changes nothing.
    receiveBuffer_.resize(kFrameHeaderSize + kMaxFragment);
    for (;;) {
        // With MSG_TRUNC, recv returns the packet's full length even when it exceeds the buffer,
        // which lets the size check below reject a packet that did not fit.
        const ssize_t n =
            recv(fd_.get(), receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return Received::Nothing;
            }
            return errno == ECONNRESET ? Received::PeerGone : Received::Failed;
        }
        // Zero bytes on a seqpacket socket means the peer closed its end.
        if (n == 0) {
            return Received::PeerGone;
        }
        const auto size = static_cast<std::size_t>(n);
        if (size < kFrameHeaderSize || size > receiveBuffer_.size()) {
            VNL_LOG_LIMITED(LOG_ERR, "Port dropped a malformed packet of %zu bytes", size);
            return Received::Failed;
        }
        header = decodeFrameHeader(receiveBuffer_.data());
        fragment.assign(receiveBuffer_.begin() + kFrameHeaderSize, receiveBuffer_.begin() + n);
        return Received::Frame;
    }
}

bool PacketSocket::waitReadable(Deadline deadline) const {
    return waitFor(fd_.get(), POLLIN, deadline);
}

bool PacketSocket::hungUp() const {
    // A zero timeout only samples the state; a failing poll counts as not hung up.
    pollfd p{fd_.get(), POLLRDHUP, 0};
    if (poll(&p, 1, 0) < 0) {
        return false;
    }
    return (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

void PacketSocket::shutdown() {
    ::shutdown(fd_.get(), SHUT_RDWR);
}

std::optional<PacketSocket::Peer> PacketSocket::peer() const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return Peer{credentials.uid, credentials.pid};
}

std::size_t PacketSocket::unreadBytes() const {
    int bytes = 0;
    // A failing ioctl reads as nothing unread.
    if (ioctl(fd_.get(), SIOCOUTQ, &bytes) != 0 || bytes < 0) {
        return 0;
    }
    return static_cast<std::size_t>(bytes);
}

void PacketSocket::setSendBuffer(int bytes) {
    setsockopt(fd_.get(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

}  // namespace vnl::ports
