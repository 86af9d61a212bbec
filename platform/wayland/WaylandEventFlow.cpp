#include "platform/wayland/WaylandEventFlow.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/wayland/WaylandConnection.h"

namespace vnl::wayland {

WaylandEventFlow::WaylandEventFlow(WaylandConnection& connection, runloop::FdWatcher& loop,
                                   std::string peer)
    : connection_(connection),
      loop_(loop),
      peer_(std::move(peer)),
      roomFd_(::fcntl(connection.fd(), F_DUPFD_CLOEXEC, 0)) {
    reading_ = loop_.watchReadable(connection_.fd(), [this] { onReadable(); });
}

WaylandEventFlow::~WaylandEventFlow() {
    waitingForRoom_.reset();
    reading_.reset();
    if (roomFd_ >= 0) {
        ::close(roomFd_);
    }
}

events::EventPeer::State WaylandEventFlow::state() {
    if (!readArrived()) {
        return events::EventPeer::State::Lost;
    }
    if (connection_.hasRoom()) {
        return events::EventPeer::State::Ready;
    }
    if (!waitingForRoom_ && roomFd_ >= 0) {
        waitingForRoom_ = loop_.watchWritable(roomFd_, [this] { onWritable(); });
    }
    return events::EventPeer::State::Busy;
}

bool WaylandEventFlow::lost() const {
    return !connection_.alive();
}

std::string WaylandEventFlow::whyLost() const {
    return "the connection to " + peer_ + " ended (" + connection_.failure() + ")";
}

// False once the connection failed; the watches then end.
bool WaylandEventFlow::readArrived() {
    if (connection_.dispatchArrived() && connection_.alive()) {
        return true;
    }
    reading_.reset();
    waitingForRoom_.reset();
    return false;
}

void WaylandEventFlow::onReadable() {
    if (!readArrived()) {
        tell();
    }
}

// A socket the compositor closed is writable too: reading finds that out.
void WaylandEventFlow::onWritable() {
    if (!readArrived() || connection_.hasRoom()) {
        waitingForRoom_.reset();
        tell();
    }
}

void WaylandEventFlow::tell() {
    if (handler_) {
        handler_();
    }
}

}  // namespace vnl::wayland
