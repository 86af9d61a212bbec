#include "platform/desktop/DesktopBackends.h"

#include <array>
#include <string>

#include "platform/desktop/UnknownPointer.h"
#include "platform/events/XTestEventSink.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/kwin/KWinFakeInputSink.h"
#include "platform/kwin/KWinWorkspace.h"
#include "platform/log/Log.h"
#include "platform/wayland/WlrootsEventSink.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "platform/workspace/X11Workspace.h"

namespace vnl::desktop {
namespace {

// One way into a family of Wayland compositors. Each open returns nothing,
// with the reason, when the session's compositor does not serve it.
struct WaylandBackend {
    const char* name;
    std::unique_ptr<events::EventSink> (*openEventSink)(const DesktopSession& session,
                                                        std::string& whyNot);
    std::unique_ptr<workspace::Workspace> (*openWorkspace)(const DesktopSession& session,
                                                           runloop::FdWatcher& loop,
                                                           std::string& whyNot);
};

std::unique_ptr<events::EventSink> openWlrootsSink(const DesktopSession& session,
                                                   std::string& whyNot) {
    return wayland::WlrootsEventSink::open(session.waylandSocket(), whyNot);
}

std::unique_ptr<workspace::Workspace> openWlrootsWorkspace(const DesktopSession& session,
                                                           runloop::FdWatcher& loop,
                                                           std::string& whyNot) {
    return wayland::WlrootsWorkspace::open(session.waylandSocket(), loop, whyNot);
}

std::unique_ptr<events::EventSink> openKWinSink(const DesktopSession& session,
                                                std::string& whyNot) {
    return kwin::KWinFakeInputSink::open(session.waylandSocket(), whyNot);
}

std::unique_ptr<workspace::Workspace> openKWinWorkspace(const DesktopSession& session,
                                                        runloop::FdWatcher& loop,
                                                        std::string& whyNot) {
    return kwin::KWinWorkspace::open(session.waylandSocket(), loop, whyNot);
}

// GNOME's backends speak to the shell over the user's session bus.
std::unique_ptr<events::EventSink> openGnomeSink(const DesktopSession&, std::string& whyNot) {
    return gnome::MutterRemoteDesktopSink::open({}, whyNot);
}

std::unique_ptr<workspace::Workspace> openGnomeWorkspace(const DesktopSession&,
                                                         runloop::FdWatcher& loop,
                                                         std::string& whyNot) {
    return gnome::GnomeShellWorkspace::open(loop, {}, whyNot);
}

// Tried in this order; the first that serves the compositor is taken. Each
// compositor family's backend serves only its own compositors (it finds its
// protocols or its D-Bus peer, or says why not), so the order matters only
// for speed.
constexpr std::array kWaylandBackends = {
    WaylandBackend{"wlroots", openWlrootsSink, openWlrootsWorkspace},
    WaylandBackend{"KWin", openKWinSink, openKWinWorkspace},
    WaylandBackend{"GNOME", openGnomeSink, openGnomeWorkspace},
};

std::string joined(const std::string& reasons, const char* name, const std::string& whyNot) {
    return reasons + (reasons.empty() ? "" : "; ") + name + ": " + whyNot;
}

}  // namespace

DesktopBackends::DesktopBackends(DesktopSession session) : session_(std::move(session)) {
    log::info("desktop: %s", session_.describe().c_str());
}

std::unique_ptr<events::EventSink> DesktopBackends::makeEventSink(std::string_view withoutDisplay) {
    if (session_.kind() == DesktopSession::Kind::Wayland) {
        std::string reasons;
        for (const WaylandBackend& backend : kWaylandBackends) {
            std::string whyNot;
            if (auto sink = backend.openEventSink(session_, whyNot)) {
                log::info("desktop: keys and mouse go through the %s backend", backend.name);
                return sink;
            }
            reasons = joined(reasons, backend.name, whyNot);
        }
        sayUnserved(Need::Events, reasons);
    }
    return std::make_unique<events::XTestEventSink>(session_.xDisplay(), withoutDisplay);
}

std::unique_ptr<events::EventSink> DesktopBackends::makePointerReader(
    std::string_view withoutPlace) {
    if (session_.kind() == DesktopSession::Kind::Wayland) {
        return std::make_unique<UnknownPointer>(withoutPlace);
    }
    return std::make_unique<events::XTestEventSink>(session_.xDisplay(), withoutPlace);
}

std::unique_ptr<workspace::Workspace> DesktopBackends::makeWorkspace(runloop::FdWatcher& loop) {
    if (session_.kind() == DesktopSession::Kind::Wayland) {
        std::string reasons;
        for (const WaylandBackend& backend : kWaylandBackends) {
            std::string whyNot;
            if (auto workspace = backend.openWorkspace(session_, loop, whyNot)) {
                log::info("desktop: the application in front comes from the %s backend",
                          backend.name);
                return workspace;
            }
            reasons = joined(reasons, backend.name, whyNot);
        }
        sayUnserved(Need::FrontApplication, reasons);
    }
    return std::make_unique<workspace::X11Workspace>(loop, session_.xDisplay());
}

// One line for the first need no backend serves, naming only what is lost
// (GNOME can serve keys while its shell extension, which tells the front
// application, is missing); a second need adds a short line of its own.
void DesktopBackends::sayUnserved(Need need, const std::string& whyNot) {
    bool& said = need == Need::Events ? eventsUnservedSaid_ : frontUnservedSaid_;
    if (said) {
        return;
    }
    said = true;
    const char* reasons = whyNot.empty() ? "no Wayland backend is built in" : whyNot.c_str();
    const bool first = !(eventsUnservedSaid_ && frontUnservedSaid_);
    if (!first) {
        log::error(need == Need::Events
                       ? "desktop: nor can keys and mouse reach native Wayland windows (%s): "
                         "they reach only X applications"
                       : "desktop: nor does the session tell the application in front (%s): "
                         "the keyset follows only X applications",
                   reasons);
        return;
    }
    log::error(
        need == Need::Events
            ? "desktop: %s offers none of the ways in this suite knows for keys and mouse (%s). "
              "Keys, clicks and scrolls from the surface reach only X applications (through "
              "XWayland, display \"%s\"): native Wayland windows get nothing. %s"
            : "desktop: %s offers none of the ways in this suite knows to tell the application "
              "in front (%s). The keyset follows only X applications (through XWayland, "
              "display \"%s\"): with a native Wayland window in front it keeps the one it "
              "had. %s",
        session_.describe().c_str(), reasons, session_.xDisplay().c_str(),
        "Sway and other wlroots compositors work as they are, KDE Plasma and GNOME once the "
        "suite is installed (GNOME after a new login); the README's table of desktops says "
        "how to set each up");
}

}  // namespace vnl::desktop
