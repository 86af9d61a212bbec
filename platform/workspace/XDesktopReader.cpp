/*
 * Reads the EWMH and toolkit properties of the root window and of client windows on one X display.
 * The constructor interns every atom once. activeWindow, clientList and hintsOf go through
 * property for byte data and through cardinals for format-32 lists, each under an XErrorTrap held
 * for the whole call. hintsOf assembles the WindowHints from which the application's identity is
 * resolved.
 */
#include "platform/workspace/XDesktopReader.h"

#include <X11/Xatom.h>

#include <cstring>

#include "platform/x11/XErrorTrap.h"

namespace vnl::workspace {
namespace {

constexpr int kFormat32 = 32;

// Xlib counts property lengths in 32-bit units, whatever the format.
long unitsFor(long bytes) {
    // Rounds up: 5 bytes need 2 units, and 8 bytes also need 2.
    return (bytes + 3) / 4;
}

// Xlib hands format-32 items out as longs.
struct XFreeDeleter {
    void operator()(unsigned char* data) const {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

}  // namespace

// Each atom is created if the server does not know it yet (only_if_exists is False), so it is
// usable even before any client sets that property.
XDesktopReader::XDesktopReader(Display* display)
    : display_(display),
      root_(DefaultRootWindow(display)),
      netActiveWindow_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      netClientList_(XInternAtom(display, "_NET_CLIENT_LIST", False)),
      netWmPid_(XInternAtom(display, "_NET_WM_PID", False)),
      gtkApplicationId_(XInternAtom(display, "_GTK_APPLICATION_ID", False)),
      kdeDesktopFile_(XInternAtom(display, "_KDE_NET_WM_DESKTOP_FILE", False)),
      utf8String_(XInternAtom(display, "UTF8_STRING", False)) {}

Window XDesktopReader::activeWindow() const {
    x11::XErrorTrap trap(display_);
    auto windows = cardinals(root_, netActiveWindow_, XA_WINDOW, 1);
    // A missing property, or one of another type, gives None.
    return windows.empty() ? None : static_cast<Window>(windows.front());
}

std::vector<Window> XDesktopReader::clientList() const {
    x11::XErrorTrap trap(display_);
    std::vector<Window> windows;
    for (long window : cardinals(root_, netClientList_, XA_WINDOW, kMaxClients)) {
        windows.push_back(static_cast<Window>(window));
    }
    return windows;
}

WindowHints XDesktopReader::hintsOf(Window window) const {
    WindowHints hints;
    if (window == None) {
        return hints;
    }
    hints.present = true;
    // A window that is gone fails each read with BadWindow: caught here, read as absent.
    x11::XErrorTrap trap(display_);
    hints.gtkApplicationId = text(window, gtkApplicationId_);
    hints.kdeDesktopFile = text(window, kdeDesktopFile_);
    auto wmClass = property(window, XA_WM_CLASS, XA_STRING, kMaxTextBytes);
    // "instance\0class\0"; a missing terminator ends the string at the data's end.
    std::string both(wmClass.begin(), wmClass.end());
    // Example: "xterm\0XTerm\0" gives the instance "xterm". The class is read only when a
    // terminator follows the instance, starting from the byte after it, which gives "XTerm".
    hints.wmClassInstance = both.substr(0, std::strlen(both.c_str()));
    if (hints.wmClassInstance.size() < both.size()) {
        std::string rest = both.substr(hints.wmClassInstance.size() + 1);
        hints.wmClassClass = rest.substr(0, std::strlen(rest.c_str()));
    }
    auto pid = cardinals(window, netWmPid_, XA_CARDINAL, 1);
    // A zero or negative _NET_WM_PID leaves pid at kNoProcess.
    if (!pid.empty() && pid.front() > 0) {
        hints.pid = static_cast<pid_t>(pid.front());
    }
    return hints;
}

std::vector<unsigned char> XDesktopReader::property(Window window, Atom name, Atom type,
                                                    long maxBytes) const {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(display_, window, name, 0, unitsFor(maxBytes), False, type,
                                    &actualType, &actualFormat, &count, &bytesAfter, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // A failed request, a missing property or a property of another type than the one asked for
    // reads as empty.
    if (status != Success || actualType != type || data == nullptr) {
        return {};
    }
    // Format-32 items arrive as longs, so the byte length is count times sizeof(long). Format 8
    // gives 1 byte per item and format 16 gives 2; for example, 3 format-32 items with 8-byte
    // longs give 24 bytes.
    std::size_t itemSize = actualFormat == kFormat32 ? sizeof(long) : actualFormat / 8;
    return {data.get(), data.get() + count * itemSize};
}

std::vector<long> XDesktopReader::cardinals(Window window, Atom name, Atom type,
                                            long maxCount) const {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* raw = nullptr;
    // maxCount goes straight in as the length in 32-bit units, since each format-32 item is one
    // unit.
    int status = XGetWindowProperty(display_, window, name, 0, maxCount, False, type, &actualType,
                                    &actualFormat, &count, &bytesAfter, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // Lists in format 8 or 16 are refused, because reading the data as longs below holds only for
    // format 32.
    if (status != Success || actualType != type || actualFormat != kFormat32 || data == nullptr) {
        return {};
    }
    const auto* items = reinterpret_cast<const long*>(data.get());
    return {items, items + count};
}

std::string XDesktopReader::text(Window window, Atom name) const {
    auto bytes = property(window, name, utf8String_, kMaxTextBytes);
    std::string value(bytes.begin(), bytes.end());
    // Cuts at the first NUL, so any terminator and anything after it are dropped.
    value.resize(std::strlen(value.c_str()));
    return value;
}

}  // namespace vnl::workspace
