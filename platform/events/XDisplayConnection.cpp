#include "platform/events/XDisplayConnection.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/log/Log.h"

namespace vnl::events {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Display*> displays;
    XIOErrorHandler previous = nullptr;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isRegistered(Display* display) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return std::ranges::find(r.displays, display) != r.displays.end();
}

std::string displayNameFor(std::string_view requested) {
    if (!requested.empty()) {
        return std::string(requested);
    }
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

}  // namespace

XDisplayConnection::XDisplayConnection(std::string_view name, std::string_view withoutDisplay)
    : name_(displayNameFor(name)), withoutDisplay_(withoutDisplay) {
    if (name_.empty()) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        bool onWayland = wayland != nullptr && *wayland != '\0';
        log::error("no X display (DISPLAY is not set%s); %s",
                   onWayland ? "; this Wayland session runs no XWayland" : "",
                   withoutDisplay_.c_str());
        return;
    }
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) {
        log::error("cannot open the X display \"%s\"; %s", name_.c_str(), withoutDisplay_.c_str());
        return;
    }
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.displays.empty()) {
            r.previous = XSetIOErrorHandler(&XDisplayConnection::onIoError);
        }
        r.displays.push_back(display_);
    }
    XSetIOErrorExitHandler(display_, &XDisplayConnection::onConnectionLost, this);
}

XDisplayConnection::~XDisplayConnection() {
    if (display_ == nullptr) {
        return;
    }
    XCloseDisplay(display_);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.displays, display_);
    if (r.displays.empty()) {
        // Leave alone a handler that someone set after ours.
        XIOErrorHandler current = XSetIOErrorHandler(r.previous);
        if (current != &XDisplayConnection::onIoError) {
            XSetIOErrorHandler(current);
        }
    }
}

int XDisplayConnection::onIoError(Display* display) {
    if (isRegistered(display)) {
        // Returning lets Xlib go on to this connection's exit handler.
        return 0;
    }
    XIOErrorHandler previous = nullptr;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        previous = r.previous;
    }
    return previous != nullptr ? previous(display) : 0;
}

void XDisplayConnection::onConnectionLost(Display*, void* connection) {
    auto* self = static_cast<XDisplayConnection*>(connection);
    if (!self->lost_) {
        log::error("lost the connection to the X display \"%s\"; %s", self->name_.c_str(),
                   self->withoutDisplay_.c_str());
    }
    self->lost_ = true;
}

}  // namespace vnl::events
