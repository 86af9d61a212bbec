#pragma once
// One connected SOCK_SEQPACKET socket carrying frames (internal to the ports
// layer). Never blocks except in the waits that take a deadline.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>

#include "platform/ports/Frame.h"
#include "platform/ports/Status.h"
#include "platform/ports/UniqueFd.h"

namespace vnl::ports {

class PacketSocket {
  public:
    using Deadline = std::chrono::steady_clock::time_point;

    PacketSocket() = default;
    explicit PacketSocket(UniqueFd fd) : fd_(std::move(fd)) {}

    int fd() const { return fd_.get(); }

    enum class Sent { Ok, TimedOut, TimedOutPartway, PeerGone, Failed };
    // Sends the whole message (split into frames as needed) before deadline.
    // TimedOutPartway: some frames left, so the peer holds a cut message.
    Sent sendMessage(FrameHeader header, std::span<const std::uint8_t> payload, Deadline deadline);

    enum class Received { Frame, Nothing, PeerGone, Failed };
    // Takes one frame if one is waiting. Failed: a packet that is no frame.
    Received receiveFrame(FrameHeader& header, Bytes& fragment);

    // True when a frame (or the hang-up) is waiting before deadline.
    bool waitReadable(Deadline deadline) const;

    // The peer closed its end (or the connection broke).
    bool hungUp() const;

    // Both directions closed; the peer sees the hang-up, fd() stays valid.
    void shutdown();

    struct Peer {
        uid_t uid;
        pid_t pid;
    };
    // The peer's credentials as the kernel recorded them at connect/listen.
    std::optional<Peer> peer() const;

    // Room for several frames in flight.
    void setSendBuffer(int bytes = kDefaultSendBuffer);

    // What this end has sent that the peer has not read yet, in the kernel's
    // accounting (each frame's bytes and their bookkeeping).
    std::size_t unreadBytes() const;

  private:
    Sent sendFrame(const FrameHeader& header, std::span<const std::uint8_t> fragment,
                   Deadline deadline);

    UniqueFd fd_;
    Bytes receiveBuffer_;
};

}  // namespace vnl::ports
