#pragma once
// KWin's window list as org_kde_plasma_window_management tells it: each
// window's application id, resource name, process, state, title and frame,
// and which window is active.
//
// KWin gives a window's app_id as its desktop file name when the window names
// one (a native window's app_id, an X window's _KDE_NET_WM_DESKTOP_FILE or
// _GTK_APPLICATION_ID) and as its WM_CLASS class otherwise (lower-cased by
// Plasma 5), and the resource name as the WM_CLASS instance. Through the same
// desktop entries and rules as on X (IdentityResolver), a native window and an
// X window of one application therefore resolve to one identity.
//
// A window counts once KWin has sent its initial state, so that no window is
// seen half described. When one window becomes active before the one before
// it says it no longer is, the newer one is active.
//
// Everything here comes from the compositor, so it is bounded: at most
// kMaxWindows windows (more are refused; the caller counts them) and
// kMaxTextBytes of each string.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace/AppIdentity.h"
#include "platform/workspace/WindowFrame.h"
#include "platform/workspace/WindowHints.h"

namespace vnl::kwin {

class PlasmaWindowList {
  public:
    static constexpr std::size_t kMaxWindows = 1024;
    static constexpr std::size_t kMaxTextBytes = 512;
    // org_kde_plasma_window_management's state flag for the active window.
    static constexpr std::uint32_t kActiveState = 1u << 0;

    using Id = std::uintptr_t;

    struct Window {
        Id id = 0;
        std::string appId;
        std::string resourceName;
        pid_t pid = workspace::kNoProcess;
        std::uint32_t state = 0;
        std::string title;
        std::optional<workspace::WindowFrame> frame;  // its title is kept in `title`
        bool described = false;                       // the initial state has come
    };

    // False when the list is full or the id is known already.
    bool add(Id id);
    void remove(Id id);
    void setAppId(Id id, std::string_view appId);
    void setResourceName(Id id, std::string_view name);
    void setPid(Id id, std::uint32_t pid);
    void setState(Id id, std::uint32_t state);
    void setTitle(Id id, std::string_view title);
    void setFrame(Id id, std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
    void setDescribed(Id id);

    // The active window, when a described one is.
    const Window* active() const;
    // The described windows, in the order they came.
    std::vector<const Window*> windows() const;
    std::size_t size() const { return windows_.size(); }
    // How many windows have not had their initial state yet.
    std::size_t undescribed() const;

    // What the window says of its application, in the terms IdentityResolver
    // reads.
    static workspace::WindowHints hintsOf(const Window& window);

  private:
    Window* find(Id id);

    std::vector<Window> windows_;
    std::optional<Id> active_;
};

}  // namespace vnl::kwin
