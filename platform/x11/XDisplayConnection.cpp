#include "platform/x11/XDisplayConnection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

// The per-display error hook (XESetWireToError) is declared here only, after
// the standard headers: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "platform/x11/XErrorTrap.h"
#include "platform/log/Log.h"

namespace vnl::x11 {
namespace {

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
// Error codes are one byte; 0 is none.
constexpr int kErrorCodes = 256;

struct Registered {
    Display* display;
    std::string name;
    // The hooks that were in place, called first for what they convert.
    std::array<WireToError, kErrorCodes> previous{};
};

struct Registry {
    std::mutex mutex;
    std::vector<Registered> displays;
    XIOErrorHandler previous = nullptr;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::vector<Registered>::iterator findRegistered(Registry& r, Display* display) {
    return std::ranges::find(r.displays, display, &Registered::display);
}

bool isRegistered(Display* display) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return findRegistered(r, display) != r.displays.end();
}

// Xlib asks this hook about every error of a registered display, before its
// process-wide handler: False ends the error here.
Bool onError(Display* display, XErrorEvent* error, xError* wire) {
    WireToError previous = nullptr;
    std::string name;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = findRegistered(r, display);
        if (found == r.displays.end()) {
            return True;
        }
        previous = found->previous[error->error_code];
        name = found->name;
    }
    if (previous != nullptr && !previous(display, error, wire)) {
        return False;
    }
    if (XErrorTrap::catches(display)) {
        return True;
    }
    VNL_LOG_LIMITED(LOG_INFO, "the X display \"%s\" refused a request (X error %d, request %d.%d)",
                    name.c_str(), error->error_code, error->request_code, error->minor_code);
    return False;
}

void hookErrors(Registered& registered) {
    for (int code = 1; code < kErrorCodes; ++code) {
        registered.previous[code] = XESetWireToError(registered.display, code, &onError);
    }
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
    Registered registered{display_, name_};
    hookErrors(registered);
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.displays.empty()) {
            r.previous = XSetIOErrorHandler(&XDisplayConnection::onIoError);
        }
        r.displays.push_back(std::move(registered));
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
    r.displays.erase(findRegistered(r, display_));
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

}  // namespace vnl::x11
