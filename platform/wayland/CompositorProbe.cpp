/*
 * Probes a compositor's Wayland socket without blocking the loop. start() tries to connect, and
 * only if that fails does it watch the socket's folder with inotify. A connected probe dispatches
 * arriving events in read() until the connection reports its globals as listed, then marks itself
 * answered and calls the owner last. A connection that breaks is dropped. Only a folder watch set
 * up at start can lead to a new connect, which readNotices() makes when the socket's name, or an
 * overflow, is seen.
 */
#include "platform/wayland/CompositorProbe.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/wayland/WaylandConnection.h"

namespace vnl::wayland {
namespace {

// A socket appears by being made in the folder, or renamed into it.
constexpr std::uint32_t kArrivals = IN_CREATE | IN_MOVED_TO;
constexpr std::size_t kNoticeBufferSize = 16 * (sizeof(inotify_event) + NAME_MAX + 1);

}  // namespace

std::unique_ptr<CompositorProbe> CompositorProbe::start(const std::string& socket,
                                                        runloop::FdWatcher& loop,
                                                        std::function<void()> answered,
                                                        std::string& whyNot) {
    std::unique_ptr<CompositorProbe> probe(new CompositorProbe(socket, loop, std::move(answered)));
    // The || short-circuits, so the folder is watched only when the first connect fails. In that
    // case whyNot keeps the connect failure's reason, and the probe survives if either step
    // succeeds.
    if (probe->connect(whyNot) || probe->watchFolder()) {
        return probe;
    }
    return nullptr;
}

CompositorProbe::CompositorProbe(std::string socket, runloop::FdWatcher& loop,
                                 std::function<void()> answered)
    : socket_(std::move(socket)), loop_(loop), onAnswer_(std::move(answered)) {}

CompositorProbe::~CompositorProbe() {
    // Both watches go before notices_ is closed, so the loop never holds a watch on a closed
    // descriptor.
    watchingFolder_.reset();
    reading_.reset();
    if (notices_ >= 0) {
        ::close(notices_);
    }
}

bool CompositorProbe::connect(std::string& whyNot) {
    connection_ = WaylandConnection::connect(socket_, whyNot);
    if (!connection_) {
        return false;
    }
    // Replaces the caller's reason: a connection can succeed long before the compositor has listed
    // anything.
    whyNot = "the compositor at " + socket_ + " has not answered yet";
    reading_ = loop_.watchReadable(connection_->fd(), [this] { read(); });
    return true;
}

// Made again by a compositor that starts, the socket's name comes in a
// notice from its folder.
bool CompositorProbe::watchFolder() {
    const std::filesystem::path path(socket_);
    notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices_ < 0 ||
        inotify_add_watch(notices_, path.parent_path().c_str(), kArrivals | IN_ONLYDIR) < 0) {
        return false;
    }
    watchingFolder_ = loop_.watchReadable(notices_, [this] { readNotices(); });
    return true;
}

void CompositorProbe::readNotices() {
    const std::string name = std::filesystem::path(socket_).filename();
    // Room for 16 maximal notices. The loop reads until the nonblocking descriptor reports nothing
    // more, so every queued notice is drained.
    alignas(inotify_event) char buffer[kNoticeBufferSize];
    bool arrived = false;
    ssize_t n = 0;
    while ((n = ::read(notices_, buffer, sizeof buffer)) > 0) {
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
            inotify_event notice;
            std::memcpy(&notice, buffer + at, sizeof notice);
            const char* named = buffer + at + sizeof notice;
            // Each notice is followed by len bytes of name padded with NULs, hence strnlen when
            // comparing the name.
            at += sizeof notice + notice.len;
            // An overflow means notices were lost, so it counts as a possible arrival too.
            arrived = arrived || (notice.mask & IN_Q_OVERFLOW) != 0 ||
                      ((notice.mask & kArrivals) != 0 && notice.len > 0 &&
                       name == std::string_view(named, strnlen(named, notice.len)));
        }
    }
    std::string ignored;
    // Connects only while there is no connection. On success the folder watch is dropped; on
    // failure it stays for the next notice.
    if (arrived && !connection_ && connect(ignored)) {
        watchingFolder_.reset();
    }
}

std::vector<std::string> CompositorProbe::globals() const {
    std::vector<std::string> interfaces;
    if (answered_) {
        for (const auto& global : connection_->globals()) {
            interfaces.push_back(global.interface);
        }
    }
    return interfaces;
}

void CompositorProbe::read() {
    // The connection is broken: it is dropped so globals() stays empty, and connection_ being null
    // lets readNotices() try again.
    if (!connection_->dispatchArrived()) {
        reading_.reset();
        connection_.reset();
        return;
    }
    if (!connection_->listed()) {
        return;
    }
    answered_ = true;
    // Stops reading but keeps connection_, which globals() reads from.
    reading_.reset();
    // Last: the owner may destroy the probe here.
    onAnswer_();
}

}  // namespace vnl::wayland
