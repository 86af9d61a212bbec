#pragma once
// Turns what a window says into an application identity, through the
// installed desktop entries.
//
// The one place that tells which application a window belongs to, on X and
// on every Wayland compositor alike. The desktop-entry id is taken from the
// first of: the GTK application id, the installed entry the desktop shell
// matched, the KDE desktop file, an entry whose StartupWMClass is the
// window's class (or instance; exactly, else ignoring case), an entry whose
// file name is the window's class (or instance, ignoring case). A Wayland
// app_id is first an entry's id, then taken as a window class: so a native
// window and an XWayland window of one application, which a compositor lists
// under its WM_CLASS class (KWin of Plasma 5 lower-cases it), come to the
// same entry. Without a match the window's class names the application, with
// the signature "????" and no version; an application never inherits
// anything from the one in front before it.

#include "platform/workspace/AppIdentity.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/WindowHints.h"

namespace vnl::workspace {

class IdentityResolver {
  public:
    explicit IdentityResolver(const DesktopEntryIndex& index) : index_(index) {}

    AppIdentity resolve(const WindowHints& window) const;

  private:
    const DesktopEntry* entryForWindowClass(const WindowHints& window) const;

    const DesktopEntryIndex& index_;
};

}  // namespace vnl::workspace
