/*
 * Finds a viewable top-level window whose _NET_WM_PID names the given process and hands it to the
 * test window manager to activate. Each bringToFront opens its own X connection, walks the root
 * window's children, and closes that connection before activation. ok reports the manager's own
 * state.
 */
#include "tests/app/session/FrontWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

#include "tests/fixtures/desktop/TestWindowManager.h"

namespace vnl::test {

namespace {

constexpr int kFormat32 = 32;

// Yields none unless the property holds exactly one 32-bit CARDINAL.
std::optional<pid_t> pidOf(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == kFormat32 && count == 1) {
        // Xlib returns format-32 property data as an array of long, whatever long's width.
        pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

}  // namespace

FrontWindow::FrontWindow(const std::string& display)
    : display_(display), manager_(std::make_unique<TestWindowManager>(display)) {}

FrontWindow::~FrontWindow() = default;

bool FrontWindow::ok() const {
    return manager_->ok();
}

bool FrontWindow::bringToFront(pid_t pid) {
    Display* display = XOpenDisplay(display_.c_str());
    if (!display) {
        return false;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // Only direct children of the root are checked, and the first viewable match wins.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes{};
            if (pidOf(display, children[i]) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
    }
    if (children) {
        XFree(children);
    }
    XCloseDisplay(display);
    // A window id is the server's, so it still names the window after this connection closes.
    if (found) {
        manager_->activate(found);
    }
    return found != 0;
}

}  // namespace vnl::test
