#include "platform/wayland/WaylandConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::wayland {
namespace {

void onSyncDone(void* data, wl_callback* callback, std::uint32_t /*serial*/) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

constexpr wl_callback_listener kSyncListener = {.done = onSyncDone};

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open(const std::string& socket,
                                                           std::string& whyNot) {
    auto connection = connect(socket, whyNot);
    if (connection && !connection->roundTrip()) {
        whyNot = "the compositor at \"" + socket + "\" did not list its globals within " +
                 std::to_string(kRoundTripDeadline.count()) + " ms" +
                 (connection->alive() ? std::string() : " (" + connection->failure() + ")");
        return nullptr;
    }
    return connection;
}

std::unique_ptr<WaylandConnection> WaylandConnection::connect(const std::string& socket,
                                                              std::string& whyNot) {
    wl_display* display = wl_display_connect(socket.c_str());
    if (display == nullptr) {
        whyNot = "no compositor accepts a connection at \"" + socket + "\" (" +
                 std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, socket));
    static constexpr wl_registry_listener listener = {
        .global = &WaylandConnection::onGlobal,
        .global_remove = &WaylandConnection::onGlobalRemove,
    };
    static constexpr wl_callback_listener listed = {.done = &WaylandConnection::onListed};
    connection->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(connection->registry_, &listener, connection.get());
    // Answered once every global has been told.
    connection->listing_ = wl_display_sync(display);
    wl_callback_add_listener(connection->listing_, &listed, connection.get());
    connection->flush();
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, std::string socket)
    : display_(display), socket_(std::move(socket)) {}

WaylandConnection::~WaylandConnection() {
    if (globalsOverLimit_ > 0) {
        log::info("wayland: %llu globals past the first %zu were not kept (total)",
                  static_cast<unsigned long long>(globalsOverLimit_), kMaxGlobals);
    }
    if (listing_ != nullptr) {
        wl_callback_destroy(listing_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

int WaylandConnection::fd() const {
    return wl_display_get_fd(display_);
}

const WaylandConnection::Global* WaylandConnection::global(std::string_view interface) const {
    auto found = std::ranges::find(globals_, interface, &Global::interface);
    return found == globals_.end() ? nullptr : &*found;
}

void* WaylandConnection::bind(const Global& global, const wl_interface* interface,
                              std::uint32_t version) {
    return wl_registry_bind(registry_, global.name, interface,
                            std::min(global.version, version));
}

bool WaylandConnection::roundTrip(std::chrono::milliseconds deadline) {
    if (!alive()) {
        return false;
    }
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done) {
        int left = millisecondsUntil(until);
        if (left == 0 || !readAndDispatch(left)) {
            // The answer may still come: libwayland drops events for a
            // destroyed proxy.
            if (!done) {
                wl_callback_destroy(callback);
            }
            return false;
        }
    }
    return true;
}

bool WaylandConnection::dispatchArrived() {
    return readAndDispatch(0);
}

bool WaylandConnection::flush() {
    if (!alive()) {
        return false;
    }
    // EAGAIN: the socket is full; what is left goes with the next flush.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

bool WaylandConnection::hasRoom() {
    return alive() && wl_display_flush(display_) >= 0;
}

bool WaylandConnection::alive() const {
    return wl_display_get_error(display_) == 0;
}

std::string WaylandConnection::failure() const {
    int error = wl_display_get_error(display_);
    if (error == 0) {
        return {};
    }
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        return std::string("protocol error ") + std::to_string(code) + " on " +
               (interface != nullptr ? interface->name : "an unknown object");
    }
    return std::strerror(error);
}

bool WaylandConnection::readAndDispatch(int timeoutMs) {
    if (!alive()) {
        return false;
    }
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    const bool unwritten = wl_display_flush(display_) < 0;
    if (unwritten && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    // With requests still unwritten (a full socket), room to write them ends
    // the wait too: no answer comes to a request never sent.
    const short events = static_cast<short>(POLLIN | (unwritten ? POLLOUT : 0));
    pollfd ready{.fd = fd(), .events = events, .revents = 0};
    int polled = poll(&ready, 1, timeoutMs);
    if (polled <= 0) {
        wl_display_cancel_read(display_);
        // Nothing arrived: a failure only when waiting was the point.
        return polled == 0 ? timeoutMs == 0 : errno == EINTR;
    }
    if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        wl_display_cancel_read(display_);
        return true;
    }
    if (wl_display_read_events(display_) < 0) {
        return false;
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

void WaylandConnection::onGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    if (self->globals_.size() >= kMaxGlobals) {
        if (self->globalsOverLimit_++ == 0) {
            log::info("wayland: the compositor lists more than %zu globals; the rest are "
                      "not kept (counted when the connection closes)",
                      kMaxGlobals);
        }
        return;
    }
    self->globals_.push_back({name, interface, version});
}

void WaylandConnection::onListed(void* data, wl_callback* callback, std::uint32_t /*serial*/) {
    auto* self = static_cast<WaylandConnection*>(data);
    wl_callback_destroy(callback);
    self->listing_ = nullptr;
    self->listed_ = true;
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto* self = static_cast<WaylandConnection*>(data);
    std::erase_if(self->globals_, [name](const Global& global) { return global.name == name; });
}

}  // namespace vnl::wayland
