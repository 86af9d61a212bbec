/*
 * Connects to another program's port by name and talks to it over one SOCK_SEQPACKET connection.
 * lookup checks the name and the folder, connects with a bounded wait, and refuses an owner of
 * another uid. send and request take the mutex, number the message with the next sequence and send
 * it through sendLocked; request then waits in awaitReply for the reply frames of that sequence. A
 * broken or cut connection clears valid, and after that every send and request answers NoPort.
 */
#include "platform/ports/RemotePort.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/log/Log.h"
#include "platform/ports/MessageAssembler.h"
#include "platform/ports/PacketSocket.h"
#include "platform/ports/PortDirectory.h"

namespace vnl::ports {
namespace {

// An owner that is alive accepts at once; this only bounds a wedged one.
constexpr timeval kConnectTimeout{1, 0};

// A timeout of zero or less gives a deadline of now, so a full queue or a missing reply ends the
// call at once; rounding up keeps a short timeout from becoming zero.
PacketSocket::Deadline deadlineAfter(Timeout timeout) {
    const auto now = std::chrono::steady_clock::now();
    if (timeout <= Timeout::zero()) {
        return now;
    }
    return now + std::chrono::ceil<std::chrono::steady_clock::duration>(timeout);
}

// Turns the errno of a failed connect into a Status, logging only refusals and unexpected errors.
Status connectFailure(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
        case ECONNREFUSED:  // a socket left behind by an owner that crashed
            return Status::NoPort;
        case EAGAIN:
        case EINPROGRESS:
        case ETIMEDOUT:
            return Status::TimedOut;
        case EACCES:
        case EPERM:
            VNL_LOG_LIMITED(LOG_ERR, "Refused the port %s: %s", path.c_str(), std::strerror(error));
            return Status::Refused;
        default:
            VNL_LOG_LIMITED(LOG_ERR, "Cannot reach the port %s: %s", path.c_str(),
                            std::strerror(error));
            return Status::Failed;
    }
}

}  // namespace

struct RemotePort::Impl {
    Impl(std::string n, PacketSocket s, PortOptions o)
        : name(std::move(n)), options(o), socket(std::move(s)), replies(o.maxPayload) {}

    // Called with the mutex held. A plain TimedOut, where no frame left, keeps the connection
    // valid so the caller may try again.
    Status sendLocked(const FrameHeader& header, std::span<const std::uint8_t> payload,
                      Timeout timeout) {
        switch (socket.sendMessage(header, payload, deadlineAfter(timeout))) {
            case PacketSocket::Sent::Ok:
                return Status::Ok;
            case PacketSocket::Sent::TimedOut:
                return Status::TimedOut;
            case PacketSocket::Sent::TimedOutPartway:
                // The owner holds part of a message; only a hang-up makes it drop it.
                socket.shutdown();
                valid = false;
                return Status::TimedOut;
            case PacketSocket::Sent::PeerGone:
                valid = false;
                return Status::NoPort;
            case PacketSocket::Sent::Failed:
                socket.shutdown();
                valid = false;
                return Status::Failed;
        }
        return Status::Failed;
    }

    // Reads frames until the reply for this sequence is complete. Skipped frames do not move the
    // deadline, which was fixed before the wait began. A receive failure shuts the socket so the
    // owner sees the hang-up.
    Reply awaitReply(std::uint32_t sequence, PacketSocket::Deadline deadline) {
        FrameHeader header;
        Bytes fragment;
        for (;;) {
            switch (socket.receiveFrame(header, fragment)) {
                case PacketSocket::Received::Frame:
                    if (auto reply = takeReply(sequence, header, fragment)) {
                        return std::move(*reply);
                    }
                    break;
                case PacketSocket::Received::Nothing:
                    if (!socket.waitReadable(deadline)) {
                        return {Status::NoReply, {}, true};
                    }
                    break;
                case PacketSocket::Received::PeerGone:
                    valid = false;
                    return {Status::NoPort, {}};
                case PacketSocket::Received::Failed:
                    socket.shutdown();
                    valid = false;
                    return {Status::Failed, {}};
            }
        }
    }

    // The reply when this frame completes the one for sequence. Replies to
    // earlier requests that timed out arrive late and are skipped here.
    std::optional<Reply> takeReply(std::uint32_t sequence, const FrameHeader& header,
                                   std::span<const std::uint8_t> fragment) {
        if (!(header.flags & frame_flags::kReply)) {
            return std::nullopt;
        }
        const auto outcome = replies.add(header, fragment);
        auto& message = replies.message();
        // A stale reply is still fed to the assembler and is only set aside once complete. If
        // request 5 timed out and request 6 now waits, the frames of 5 are joined and then dropped
        // at their last frame, and the first frame of 6 starts a new message in the assembler.
        if (outcome == MessageAssembler::Outcome::Partial || message.sequence != sequence) {
            return std::nullopt;
        }
        // A reply over maxPayload is answered TooLarge once its last frame arrives; its payload
        // was not kept.
        if (outcome == MessageAssembler::Outcome::TooLarge) {
            VNL_LOG_LIMITED(LOG_ERR, "Port %s sent a reply larger than %zu bytes", name.c_str(),
                            options.maxPayload);
            return Reply{Status::TooLarge, {}};
        }
        // The owner answered "no reply" on purpose.
        if (message.flags & frame_flags::kNoReply) {
            return Reply{Status::NoReply, {}};
        }
        return Reply{Status::Ok, std::move(message.payload)};
    }

    const std::string name;
    const PortOptions options;
    PacketSocket socket;
    std::mutex mutex;  // one call at a time on the connection
    // Atomic because isValid reads and clears it without the mutex; once false it stays false.
    std::atomic<bool> valid{true};
    // Incremented before each message, so the first message is numbered 1; it wraps at 2^32.
    std::uint32_t sequence = 0;
    MessageAssembler replies;
};

RemotePort::Lookup RemotePort::lookup(std::string_view name, PortOptions options) {
    if (!isValidPortName(name)) {
        log::error("Refused the port name \"%.*s\"", static_cast<int>(name.size()), name.data());
        return {Status::Refused, nullptr};
    }
    // Lookups never make the folder: a missing folder answers NoPort.
    const PortDirectory directory = PortDirectory::locate(false);
    if (directory.status != Status::Ok) {
        return {directory.status, nullptr};
    }
    const std::string path = directory.path + "/" + std::string(name);
    sockaddr_un address{};
    // sun_path must also hold the terminating zero byte that the memcpy below copies.
    if (path.size() >= sizeof address.sun_path) {
        log::error("The port path %s is too long for a socket", path.c_str());
        return {Status::Failed, nullptr};
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) {
        log::error("Cannot make a socket: %s", std::strerror(errno));
        return {Status::Failed, nullptr};
    }
    // On a Unix socket, connect waits under the send timeout, so this bounds how long a blocked
    // connect can take.
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &kConnectTimeout, sizeof kConnectTimeout);
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {connectFailure(errno, path), nullptr};
    }
    PacketSocket socket(std::move(fd));
    const auto peer = socket.peer();
    // An owner whose credentials cannot be read, or that runs as another uid, is refused.
    if (!peer || peer->uid != geteuid()) {
        VNL_LOG_LIMITED(LOG_ERR, "Refused the port %s: its owner runs as uid %d", path.c_str(),
                        peer ? static_cast<int>(peer->uid) : -1);
        return {Status::Refused, nullptr};
    }
    socket.setSendBuffer(options.sendBuffer);
    auto impl = std::make_unique<Impl>(std::string(name), std::move(socket), options);
    return {Status::Ok, std::unique_ptr<RemotePort>(new RemotePort(std::move(impl)))};
}

RemotePort::RemotePort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RemotePort::~RemotePort() = default;

const std::string& RemotePort::name() const {
    return impl_->name;
}

bool RemotePort::isValid() const {
    // Checks for a hang-up only while still valid and without the mutex, so it never waits behind
    // a request in progress.
    if (impl_->valid && impl_->socket.hungUp()) {
        impl_->valid = false;
    }
    return impl_->valid;
}

std::size_t RemotePort::unreadBytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->socket.unreadBytes();
}

Status RemotePort::send(std::uint32_t code, std::span<const std::uint8_t> payload,
                        Timeout sendTimeout) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->valid) {
        return Status::NoPort;
    }
    // A payload that is too large is refused before any frame goes, so the owner never sees part
    // of it.
    if (payload.size() > impl_->options.maxPayload) {
        return Status::TooLarge;
    }
    // Flags 0 marks a one-way message, which gets no answer.
    return impl_->sendLocked({code, 0, ++impl_->sequence}, payload, sendTimeout);
}

std::unique_ptr<runloop::FdWatcher::Watch> RemotePort::watchRoom(runloop::FdWatcher& loop,
                                                                 std::function<void()> onRoom) {
    // The loop calls onRoom when the socket can take more, for a sender that got TimedOut; no
    // mutex is taken.
    return loop.watchWritable(impl_->socket.fd(), std::move(onRoom));
}

RemotePort::Reply RemotePort::request(std::uint32_t code, std::span<const std::uint8_t> payload,
                                      Timeout sendTimeout, Timeout replyTimeout) {
    // The mutex stays held through the wait for the reply, so another send or request on this port
    // waits until this one ends.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->valid) {
        return {Status::NoPort, {}};
    }
    if (payload.size() > impl_->options.maxPayload) {
        return {Status::TooLarge, {}};
    }
    const std::uint32_t sequence = ++impl_->sequence;
    const Status sent =
        impl_->sendLocked({code, frame_flags::kRequest, sequence}, payload, sendTimeout);
    if (sent != Status::Ok) {
        return {sent, {}};
    }
    // The reply timeout starts only once the whole request has been sent.
    return impl_->awaitReply(sequence, deadlineAfter(replyTimeout));
}

}  // namespace vnl::ports
