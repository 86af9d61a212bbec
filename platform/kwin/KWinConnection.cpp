#include "platform/kwin/KWinConnection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vnl::kwin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kKdePrefix = "org_kde_";

std::chrono::milliseconds remaining(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void onSyncDone(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
    *static_cast<bool*>(data) = true;
}

constexpr wl_callback_listener kSyncListener = {onSyncDone};

}  // namespace

std::unique_ptr<KWinConnection> KWinConnection::open(std::string_view socket,
                                                     std::string& reason) {
    std::string name(socket);
    if (name.empty()) {
        const char* fromEnvironment = std::getenv("WAYLAND_DISPLAY");
        name = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    if (name.empty()) {
        reason = "no Wayland session (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    wl_display* display = wl_display_connect(name.c_str());
    if (display == nullptr) {
        reason = "no Wayland compositor answers at \"" + name + "\" (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<KWinConnection> connection(new KWinConnection(display, name));
    if (!connection->roundTrip()) {
        reason = "the Wayland compositor at \"" + name + "\" did not list its interfaces within " +
                 std::to_string(kRoundTripLimit.count()) + " ms";
        return nullptr;
    }
    return connection;
}

KWinConnection::KWinConnection(wl_display* display, std::string name)
    : display_(display), registry_(wl_display_get_registry(display)), name_(std::move(name)) {
    static const wl_registry_listener listener = {&KWinConnection::onGlobal,
                                                  &KWinConnection::onGlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
}

KWinConnection::~KWinConnection() {
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    // Sends nothing more: what was written stays written, the rest is dropped.
    wl_display_disconnect(display_);
}

int KWinConnection::fd() const {
    return wl_display_get_fd(display_);
}

std::optional<KWinConnection::Global> KWinConnection::global(std::string_view interface) const {
    auto found = std::ranges::find(globals_, interface, &NamedGlobal::interface);
    if (found == globals_.end()) {
        return std::nullopt;
    }
    return found->global;
}

bool KWinConnection::isKWin() const {
    return std::ranges::any_of(globals_, [](const NamedGlobal& global) {
        return global.interface.starts_with(kKdePrefix);
    });
}

void* KWinConnection::bind(const Global& global, const wl_interface& interface,
                           std::uint32_t highestVersion) const {
    return wl_registry_bind(registry_, global.name, &interface,
                            std::min(global.version, highestVersion));
}

bool KWinConnection::roundTrip(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    bool ok = flush(limit);
    while (ok && !done) {
        auto left = remaining(end);
        if (left.count() == 0) {
            ok = false;
            break;
        }
        ok = readOnce(left);
    }
    // A late answer finds no listener: libwayland drops events for a
    // destroyed proxy.
    wl_callback_destroy(callback);
    return ok && done;
}

bool KWinConnection::dispatchArrived() {
    return readOnce(std::chrono::milliseconds(0));
}

bool KWinConnection::readOnce(std::chrono::milliseconds wait) {
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            return false;
        }
    }
    // Requests that listeners made while dispatching go out before the wait.
    wl_display_flush(display_);
    pollfd socket{.fd = fd(), .events = POLLIN, .revents = 0};
    int ready = poll(&socket, 1, static_cast<int>(wait.count()));
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

bool KWinConnection::flush(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (true) {
        if (wl_display_flush(display_) >= 0) {
            return true;
        }
        if (errno != EAGAIN) {
            return false;
        }
        auto left = remaining(end);
        if (left.count() == 0) {
            return false;
        }
        pollfd socket{.fd = fd(), .events = POLLOUT, .revents = 0};
        if (poll(&socket, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool KWinConnection::alive() const {
    return wl_display_get_error(display_) == 0;
}

void KWinConnection::onGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name,
                              const char* interface, std::uint32_t version) {
    auto* self = static_cast<KWinConnection*>(data);
    if (self->globals_.size() < kMaxGlobals) {
        self->globals_.push_back({interface, {name, version}});
    }
}

void KWinConnection::onGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto* self = static_cast<KWinConnection*>(data);
    std::erase_if(self->globals_,
                  [name](const NamedGlobal& global) { return global.global.name == name; });
}

}  // namespace vnl::kwin
