/*
 * Asks one i3 IPC question over a fresh nonblocking Unix socket and returns the answer's payload.
 * All steps share one deadline set at the start of ask(). Connecting, checking the peer's pid,
 * sending the 14-byte header, then reading the header and the payload each wait with poll for the
 * time left, so a slow or silent peer costs at most kDeadline in total. socketOf() stands apart:
 * it only rewrites the pid part of a socket's file name and opens nothing.
 */
#include "platform/wayland/SwayIpc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vnl::wayland {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::string_view kSocketPrefix = "sway-ipc.";
constexpr std::string_view kSocketSuffix = ".sock";
// The magic, then the payload length and the message type as 32-bit numbers: 6 + 4 + 4 = 14 bytes.
constexpr std::size_t kHeaderBytes = kMagic.size() + 2 * sizeof(std::uint32_t);

// The connection's socket, closed when the question is done.
struct Socket {
    // Closed by the destructor on every return path of ask(); a failed socket() leaves it negative
    // and nothing is closed.
    int fd;
    ~Socket() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Truncated to whole milliseconds and clamped at 0. A past deadline thus makes poll check
    // once, not block, as a negative timeout would.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for `events`; false at the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    pollfd watched{.fd = fd, .events = events, .revents = 0};
    int ready = 0;
    do {
        // A signal interrupting poll is retried, with the time left computed anew.
        ready = poll(&watched, 1, millisecondsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    // Any readiness counts, including error or hangup. The send, recv or getsockopt that follows
    // reports such a failure.
    return ready > 0;
}

bool connectTo(int fd, const std::string& socket, Clock::time_point deadline, std::string& whyNot) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path of sizeof sun_path bytes or
    // more is refused.
    if (socket.size() >= sizeof address.sun_path) {
        whyNot = "its socket's path is too long";
        return false;
    }
    std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // On a nonblocking socket, EINPROGRESS or EAGAIN mean the connect is still pending. Any other
    // error is final.
    if (errno != EINPROGRESS && errno != EAGAIN) {
        whyNot = std::string("nothing answers at its socket (") + std::strerror(errno) + ")";
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A pending connect is done once the socket is writable. SO_ERROR then tells whether it
    // succeeded.
    if (!waitFor(fd, POLLOUT, deadline) ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0) {
        whyNot = "nothing answers at its socket in time";
        return false;
    }
    return true;
}

bool servedBy(int fd, pid_t compositor, std::string& whyNot) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // If getsockopt fails, peer.pid stays 0, and the message shows 0 as the process found.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) < 0 || peer.pid != compositor) {
        whyNot = "the process at its socket (" + std::to_string(peer.pid) +
                 ") is not the compositor (" + std::to_string(compositor) + ")";
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a peer that has closed show up as an error here, not as SIGPIPE for
        // the whole program. A return of 0 also ends the write as failed.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Reads exactly `count` bytes into `out`; false at the deadline or the end.
bool readAll(int fd, char* out, std::size_t count, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < count) {
        // A return of 0 means the peer closed before count bytes came, which fails the read.
        const ssize_t n = recv(fd, out + got, count - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLIN, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool allDigits(std::string_view text) {
    // Empty text is not taken as digits, so names like "sway-ipc..4242.sock" are left as told.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Both numbers are appended as the machine holds them in memory, that is, in its own byte order,
// and read back the same way in ask().
std::string header(std::uint32_t length, std::uint32_t type) {
    std::string bytes(kMagic);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    return bytes;
}

}  // namespace

std::optional<std::string> SwayIpc::ask(const std::string& socket, std::uint32_t type,
                                        pid_t compositor, std::string& whyNot) {
    const auto deadline = Clock::now() + kDeadline;
    const Socket fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (fd.fd < 0) {
        whyNot = std::string("no socket (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    if (!connectTo(fd.fd, socket, deadline, whyNot) || !servedBy(fd.fd, compositor, whyNot)) {
        return std::nullopt;
    }
    // The question has no payload, so its length is 0.
    if (!writeAll(fd.fd, header(0, type), deadline)) {
        whyNot = "it did not take the question in time";
        return std::nullopt;
    }
    std::array<char, kHeaderBytes> head{};
    if (!readAll(fd.fd, head.data(), head.size(), deadline)) {
        whyNot = "it did not answer within " + std::to_string(kDeadline.count()) + " ms";
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::uint32_t answered = 0;
    std::memcpy(&length, head.data() + kMagic.size(), sizeof length);
    std::memcpy(&answered, head.data() + kMagic.size() + sizeof length, sizeof answered);
    // A reply to some other message type is refused, as is one without the magic.
    if (std::string_view(head.data(), kMagic.size()) != kMagic || answered != type) {
        whyNot = "its answer is not an i3 IPC answer to the question";
        return std::nullopt;
    }
    // Checked before allocating, so an oversized length such as 9 MiB is refused without reading
    // or allocating any of it.
    if (length > kMaxReplyBytes) {
        whyNot = "its answer of " + std::to_string(length) + " bytes is over the limit of " +
                 std::to_string(kMaxReplyBytes);
        return std::nullopt;
    }
    std::string payload(length, '\0');
    if (!readAll(fd.fd, payload.data(), payload.size(), deadline)) {
        whyNot =
            "its answer did not come whole within " + std::to_string(kDeadline.count()) + " ms";
        return std::nullopt;
    }
    return payload;
}

std::string SwayIpc::socketOf(const std::string& told, pid_t compositor) {
    const std::filesystem::path path(told);
    const std::string name = path.filename();
    // Without a compositor pid, or with a name not shaped sway-ipc.<...>.sock, the path is
    // returned unchanged.
    if (compositor <= 0 || !name.starts_with(kSocketPrefix) || !name.ends_with(kSocketSuffix)) {
        return told;
    }
    // The part between prefix and suffix; for sway-ipc.1000.4242.sock this is "1000.4242".
    const std::string_view ids = std::string_view(name).substr(
        kSocketPrefix.size(), name.size() - kSocketPrefix.size() - kSocketSuffix.size());
    // Splits at the last dot; both sides must be nonempty runs of digits.
    const auto dot = ids.rfind('.');
    if (dot == std::string_view::npos || !allDigits(ids.substr(0, dot)) ||
        !allDigits(ids.substr(dot + 1))) {
        return told;
    }
    // Example: told dir/sway-ipc.1000.4242.sock with compositor 5151 gives
    // dir/sway-ipc.1000.5151.sock. Only the pid part is replaced.
    const std::string ownName = std::string(kSocketPrefix) + std::string(ids.substr(0, dot)) +
                                "." + std::to_string(compositor) + std::string(kSocketSuffix);
    return (path.parent_path() / ownName).string();
}

}  // namespace vnl::wayland
