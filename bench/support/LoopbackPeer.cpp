/*
 * Times a loopback round trip: the constructor listens on a free loopback port, starts a thread
 * that accepts one connection and echoes each three bytes it reads, then connects its own socket
 * there. roundTrip writes three bytes and times until all three come back. Both ends turn off
 * Nagle's delay so three-byte writes leave at once.
 */
#include "bench/support/LoopbackPeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vnl::bench {

namespace {

using Clock = std::chrono::steady_clock;

void noDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops because read may return fewer bytes than asked; false on end of stream or error, which is
// what ends the echo loop.
bool readFully(int fd, std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t got = read(fd, bytes, length);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

LoopbackPeer::LoopbackPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the system choose; getsockname writes the chosen port back into address, which
    // connect below reuses.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("loopback listener");
        return;
    }
    echo_ = std::thread([this] {
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0) {
            return;
        }
        noDelay(peer);
        std::uint8_t bytes[3];
        // The condition both reads and echoes, so the body is empty; a short write or a closed
        // client ends it.
        while (readFully(peer, bytes, sizeof bytes) && write(peer, bytes, sizeof bytes) == 3) {
        }
        close(peer);
    });
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("loopback connect");
        return;
    }
    noDelay(fd_);
    connected_ = true;
}

LoopbackPeer::~LoopbackPeer() {
    // Closing the client first makes the echo thread's read see end of stream, so the join below
    // can return.
    if (fd_ >= 0) {
        close(fd_);
    }
    if (listener_ >= 0) {
        shutdown(listener_, SHUT_RDWR);
    }
    if (echo_.joinable()) {
        echo_.join();
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

std::optional<double> LoopbackPeer::roundTrip() {
    // The same buffer receives the echo, overwriting what was sent.
    std::uint8_t bytes[3] = {0x90, 0x3C, 0x7F};
    const auto sent = Clock::now();
    if (write(fd_, bytes, sizeof bytes) != 3 || !readFully(fd_, bytes, sizeof bytes)) {
        std::perror("loopback round trip");
        return std::nullopt;
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
}

}  // namespace vnl::bench
