#pragma once
// What a top-level window says about the application that owns it: the
// properties toolkits set for exactly this purpose.

#include <sys/types.h>

#include <string>

#include "platform/workspace/AppIdentity.h"

namespace vnl::workspace {

struct WindowHints {
    bool present = false;          // false: no window (nothing is active)
    std::string gtkApplicationId;  // _GTK_APPLICATION_ID
    std::string kdeDesktopFile;    // _KDE_NET_WM_DESKTOP_FILE
    std::string wmClassInstance;   // WM_CLASS, first string
    std::string wmClassClass;      // WM_CLASS, second string
    pid_t pid = kNoProcess;        // _NET_WM_PID
    // A Wayland compositor's app_id: a native window's desktop-entry id (or
    // a name like a window class), an XWayland window's WM_CLASS class.
    std::string appId{};
    // The entry the desktop shell itself matched to the window, without
    // ".desktop" (GNOME Shell's window tracker): on Wayland it is what names
    // a native window and an X window of one application alike.
    std::string desktopEntryId{};
    bool operator==(const WindowHints&) const = default;
};

}  // namespace vnl::workspace
