#pragma once
// Reads the window-manager properties that say which window is active, which
// windows are the applications' and who owns each: _NET_ACTIVE_WINDOW and
// _NET_CLIENT_LIST on the root window, and each window's identity hints.
//
// Windows vanish at any moment; a property of a window that is gone reads as
// absent. Every read is bounded: strings to kMaxTextBytes, the window list
// to kMaxClients.

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/workspace/WindowHints.h"

namespace vnl::x11 {

class XDesktopReader {
  public:
    static constexpr long kMaxTextBytes = 1024;
    static constexpr long kMaxClients = 4096;

    explicit XDesktopReader(Display* display);

    Window root() const { return root_; }
    Atom activeWindowAtom() const { return netActiveWindow_; }

    // None when no window is active (or no window manager says).
    Window activeWindow() const;
    // The windows the window manager manages, oldest first; at most kMaxClients.
    std::vector<Window> clientList() const;
    workspace::WindowHints hintsOf(Window window) const;

  private:
    struct XFreeDeleter {
        void operator()(unsigned char* data) const { XFree(data); }
    };
    struct RawProperty {
        std::unique_ptr<unsigned char, XFreeDeleter> data;
        int format = 0;
        unsigned long count = 0;
    };

    // Nothing (format 0, no data) when the window or the property of that
    // type is absent.
    RawProperty fetch(Window window, Atom name, Atom type, long maxUnits) const;
    // The helpers expect an error trap around them.
    std::vector<unsigned char> property(Window window, Atom name, Atom type, long maxBytes) const;
    std::vector<long> cardinals(Window window, Atom name, Atom type, long maxCount) const;
    std::string text(Window window, Atom name) const;

    Display* display_;
    Window root_;
    Atom netActiveWindow_;
    Atom netClientList_;
    Atom netWmPid_;
    Atom gtkApplicationId_;
    Atom kdeDesktopFile_;
    Atom utf8String_;
};

}  // namespace vnl::x11
