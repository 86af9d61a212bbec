#include "platform/desktop/DesktopBackends.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/desktop/UnknownPointer.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/kwin/KWinFakeInputSink.h"
#include "platform/kwin/KWinWorkspace.h"
#include "platform/log/Log.h"
#include "platform/wayland/WlrootsEventSink.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestEventSink.h"

namespace vnl::desktop {
namespace {

// One way into a family of Wayland compositors. Each open returns nothing,
// with the reason, when the session's compositor does not serve it; isFor
// tells whether the session's compositor is of the family, so that what is
// said names only the reasons that apply to it.
struct WaylandBackend {
    const char* name;
    bool (*isFor)(const DesktopSession& session);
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
    return wayland::WlrootsWorkspace::open(session.waylandSocket(), loop, whyNot,
                                           session.swaySocket());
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

bool names(const DesktopSession& session, std::string_view desktop) {
    return session.currentDesktop().find(desktop) != std::string::npos;
}

bool offersOneStartingWith(const DesktopSession& session, std::string_view prefix) {
    return std::ranges::any_of(session.globals(), [&](const std::string& interface) {
        return interface.starts_with(prefix);
    });
}

bool isWlroots(const DesktopSession& session) {
    return offersOneStartingWith(session, "zwlr_") || names(session, "sway");
}

bool isKWin(const DesktopSession& session) {
    return offersOneStartingWith(session, "org_kde_") || names(session, "KDE");
}

bool isGnome(const DesktopSession& session) {
    return session.offers("gtk_shell1") || names(session, "GNOME");
}

// Tried in this order; the first that serves the compositor is taken. Each
// compositor family's backend serves only its own compositors (it finds its
// protocols or its D-Bus peer, or says why not), so the order matters only
// for speed.
constexpr std::array kWaylandBackends = {
    WaylandBackend{"wlroots", isWlroots, openWlrootsSink, openWlrootsWorkspace},
    WaylandBackend{"KWin", isKWin, openKWinSink, openKWinWorkspace},
    WaylandBackend{"GNOME", isGnome, openGnomeSink, openGnomeWorkspace},
};

// The reasons of the backends meant for this compositor, the others' left out.
std::string joined(const std::string& reasons, const WaylandBackend& backend,
                   const DesktopSession& session, const std::string& whyNot) {
    if (!backend.isFor(session)) {
        return reasons;
    }
    return reasons + (reasons.empty() ? "" : "; ") + backend.name + ": " + whyNot;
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
            reasons = joined(reasons, backend, session_, whyNot);
        }
        sayUnserved(Need::Events, reasons);
    }
    return std::make_unique<x11::XTestEventSink>(session_.xDisplay(), withoutDisplay);
}

std::unique_ptr<events::EventSink> DesktopBackends::makePointerReader(
    std::string_view withoutPlace) {
    if (session_.kind() == DesktopSession::Kind::Wayland) {
        return std::make_unique<UnknownPointer>(withoutPlace);
    }
    return std::make_unique<x11::XTestEventSink>(session_.xDisplay(), withoutPlace);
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
            reasons = joined(reasons, backend, session_, whyNot);
        }
        sayUnserved(Need::FrontApplication, reasons);
    }
    return std::make_unique<x11::X11Workspace>(loop, session_.xDisplay());
}

// One short line for the first need no backend serves, naming only what is
// lost (GNOME can serve keys while its shell extension, which tells the
// front application, is missing) and the reasons of the backends meant for
// this compositor; a second need adds a shorter line of its own.
void DesktopBackends::sayUnserved(Need need, const std::string& whyNot) {
    bool& said = need == Need::Events ? eventsUnservedSaid_ : frontUnservedSaid_;
    if (said) {
        return;
    }
    said = true;
    const std::string reasons =
        whyNot.empty() ? "it is none of the desktops this suite serves (sway and other wlroots "
                         "compositors, KDE Plasma, GNOME)"
                       : whyNot;
    const bool first = !(eventsUnservedSaid_ && frontUnservedSaid_);
    if (!first) {
        log::error(need == Need::Events
                       ? "desktop: nor do keys and mouse reach native Wayland windows: %s"
                       : "desktop: nor does the keyset follow native Wayland windows: %s",
                   reasons.c_str());
        return;
    }
    // The session was named on the line before: this one stays short.
    log::error(need == Need::Events
                   ? "desktop: keys and mouse reach only X applications (XWayland \"%s\"), "
                     "native Wayland windows nothing: %s"
                   : "desktop: the keyset follows only X applications (XWayland \"%s\"), "
                     "not native Wayland windows: %s",
               session_.xDisplay().c_str(), reasons.c_str());
}

}  // namespace vnl::desktop
