#pragma once
// A request to a named port on a connection of its own, sent without waiting
// for the answer: the test sees when the port's owner has read it (nothing of
// it waits unread in the socket any more) and when, and how, it is answered.
// RemotePort::request waits for the reply instead.

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ports/Frame.h"
#include "platform/ports/PacketSocket.h"
#include "platform/ports/PortDirectory.h"

namespace vnl::agent_tests {

class WatchedRequest {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t kSequence = 1;
    static constexpr auto kSendLimit = std::chrono::seconds(1);

    WatchedRequest(std::string_view port, std::uint32_t code,
                   std::span<const std::uint8_t> payload) {
        const std::string path = ports::PortDirectory::locate(false).path + "/" + std::string(port);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ports::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (!fd ||
            ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return;
        socket_ = ports::PacketSocket(std::move(fd));
        sent_ = socket_.sendMessage({code, ports::frame_flags::kRequest, kSequence}, payload,
                                    Clock::now() + kSendLimit) == ports::PacketSocket::Sent::Ok;
    }

    bool sent() const { return sent_; }
    // The owner has taken the whole request from the socket.
    bool read() const { return sent_ && socket_.unreadBytes() == 0; }

    // Ok (a reply) or NoReply as the owner answered; nothing when no answer
    // came within the time.
    std::optional<ports::Status> answer(std::chrono::milliseconds within) {
        if (answer_ || !socket_.waitReadable(Clock::now() + within))
            return answer_;
        ports::FrameHeader header;
        ports::Bytes fragment;
        if (socket_.receiveFrame(header, fragment) == ports::PacketSocket::Received::Frame &&
            (header.flags & ports::frame_flags::kReply) != 0 && header.sequence == kSequence)
            answer_ = (header.flags & ports::frame_flags::kNoReply) != 0 ? ports::Status::NoReply
                                                                         : ports::Status::Ok;
        return answer_;
    }

  private:
    ports::PacketSocket socket_;
    bool sent_ = false;
    std::optional<ports::Status> answer_;
};

}  // namespace vnl::agent_tests
