#include "platform/x11/XDesktopReader.h"

#include <X11/Xatom.h>

#include <cstring>

#include "platform/x11/XErrorTrap.h"

namespace vnl::x11 {
namespace {

constexpr int kFormat32 = 32;

// Xlib counts property lengths in 32-bit units, whatever the format.
long unitsFor(long bytes) {
    return (bytes + 3) / 4;
}

}  // namespace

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
    XErrorTrap trap(display_);
    auto windows = cardinals(root_, netActiveWindow_, XA_WINDOW, 1);
    return windows.empty() ? None : static_cast<Window>(windows.front());
}

std::vector<Window> XDesktopReader::clientList() const {
    XErrorTrap trap(display_);
    std::vector<Window> windows;
    for (long window : cardinals(root_, netClientList_, XA_WINDOW, kMaxClients)) {
        windows.push_back(static_cast<Window>(window));
    }
    return windows;
}

workspace::WindowHints XDesktopReader::hintsOf(Window window) const {
    workspace::WindowHints hints;
    if (window == None) {
        return hints;
    }
    hints.present = true;
    // A window that is gone fails each read with BadWindow: caught here, read as absent.
    XErrorTrap trap(display_);
    hints.gtkApplicationId = text(window, gtkApplicationId_);
    hints.kdeDesktopFile = text(window, kdeDesktopFile_);
    auto wmClass = property(window, XA_WM_CLASS, XA_STRING, kMaxTextBytes);
    // "instance\0class\0"; a missing terminator ends the string at the data's end.
    std::string both(wmClass.begin(), wmClass.end());
    hints.wmClassInstance = both.substr(0, std::strlen(both.c_str()));
    if (hints.wmClassInstance.size() < both.size()) {
        std::string rest = both.substr(hints.wmClassInstance.size() + 1);
        hints.wmClassClass = rest.substr(0, std::strlen(rest.c_str()));
    }
    auto pid = cardinals(window, netWmPid_, XA_CARDINAL, 1);
    if (!pid.empty() && pid.front() > 0) {
        hints.pid = static_cast<pid_t>(pid.front());
    }
    return hints;
}

XDesktopReader::RawProperty XDesktopReader::fetch(Window window, Atom name, Atom type,
                                                  long maxUnits) const {
    RawProperty raw;
    Atom actualType = None;
    unsigned char* data = nullptr;
    unsigned long bytesAfter = 0;
    int status = XGetWindowProperty(display_, window, name, 0, maxUnits, False, type, &actualType,
                                    &raw.format, &raw.count, &bytesAfter, &data);
    raw.data.reset(data);
    if (status != Success || actualType != type || raw.data == nullptr) {
        return {};
    }
    return raw;
}

std::vector<unsigned char> XDesktopReader::property(Window window, Atom name, Atom type,
                                                    long maxBytes) const {
    RawProperty raw = fetch(window, name, type, unitsFor(maxBytes));
    // Xlib hands format-32 items out as longs.
    std::size_t itemSize = raw.format == kFormat32 ? sizeof(long) : raw.format / 8;
    return {raw.data.get(), raw.data.get() + raw.count * itemSize};
}

std::vector<long> XDesktopReader::cardinals(Window window, Atom name, Atom type,
                                            long maxCount) const {
    RawProperty raw = fetch(window, name, type, maxCount);
    if (raw.format != kFormat32) {
        return {};
    }
    const auto* items = reinterpret_cast<const long*>(raw.data.get());
    return {items, items + raw.count};
}

std::string XDesktopReader::text(Window window, Atom name) const {
    auto bytes = property(window, name, utf8String_, kMaxTextBytes);
    std::string value(bytes.begin(), bytes.end());
    value.resize(std::strlen(value.c_str()));
    return value;
}

}  // namespace vnl::x11
