#include "platform/desktop/BackendSearch.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/events/EventPeer.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/kwin/KWinFakeInputSink.h"
#include "platform/kwin/KWinWorkspace.h"
#include "platform/runloop/Executor.h"
#include "platform/wayland/CompositorProbe.h"
#include "platform/wayland/WlrootsEventSink.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "platform/workspace/WorkspacePeer.h"

namespace vnl::desktop {
namespace {

// One way into a family of Wayland compositors. Each open returns nothing,
// with the reason, when the session's compositor does not serve it; isFor
// tells whether the session's compositor is of the family, so that what is
// said names only the reasons that apply to it.
struct WaylandBackend {
    const char* name;
    bool (*isFor)(const DesktopSession& session);
    std::unique_ptr<events::EventPeer> (*openEventPeer)(const DesktopSession& session,
                                                        runloop::Executor& loop,
                                                        std::string& whyNot);
    std::unique_ptr<workspace::WorkspacePeer> (*openWorkspace)(const DesktopSession& session,
                                                               runloop::Executor& loop,
                                                               std::string& whyNot);
};

std::unique_ptr<events::EventPeer> openWlrootsSink(const DesktopSession& session,
                                                   runloop::Executor& loop, std::string& whyNot) {
    return wayland::WlrootsEventSink::open(session.waylandSocket(), loop, whyNot);
}

std::unique_ptr<workspace::WorkspacePeer> openWlrootsWorkspace(const DesktopSession& session,
                                                               runloop::Executor& loop,
                                                               std::string& whyNot) {
    return wayland::WlrootsWorkspace::open(session.waylandSocket(), loop, whyNot,
                                           session.swaySocket());
}

std::unique_ptr<events::EventPeer> openKWinSink(const DesktopSession& session,
                                                runloop::Executor& loop, std::string& whyNot) {
    return kwin::KWinFakeInputSink::open(session.waylandSocket(), loop, whyNot);
}

std::unique_ptr<workspace::WorkspacePeer> openKWinWorkspace(const DesktopSession& session,
                                                            runloop::Executor& loop,
                                                            std::string& whyNot) {
    return kwin::KWinWorkspace::open(session.waylandSocket(), loop, whyNot);
}

// GNOME's backends speak to the shell over the user's session bus.
std::unique_ptr<events::EventPeer> openGnomeSink(const DesktopSession&, runloop::Executor& loop,
                                                 std::string& whyNot) {
    return gnome::MutterRemoteDesktopSink::open({}, loop, loop, whyNot);
}

std::unique_ptr<workspace::WorkspacePeer> openGnomeWorkspace(const DesktopSession&,
                                                             runloop::Executor& loop,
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

// The first backend whose open gives something; else the reasons of those
// meant for the session's compositor (none when it is of no family here).
template <typename Made, typename OpenOne>
Reconnector::Outcome firstServing(Made& made, std::string& words, const char* serving,
                                  const DesktopSession& session, OpenOne openOne) {
    std::string reasons;
    for (const WaylandBackend& backend : kWaylandBackends) {
        std::string whyNot;
        if ((made = openOne(backend, whyNot))) {
            words = std::string(serving) + " the " + backend.name + " backend";
            return Reconnector::Outcome::Connected;
        }
        reasons = joined(reasons, backend, session, whyNot);
    }
    words = reasons;
    return Reconnector::Outcome::Never;
}

}  // namespace

BackendSearch::BackendSearch(DesktopSession session, runloop::Executor& loop)
    : session_(std::move(session)), loop_(loop), answered_(session_.answered()) {}

BackendSearch::~BackendSearch() = default;

Reconnector::Outcome BackendSearch::eventPeer(std::unique_ptr<events::EventPeer>& peer,
                                              std::string& words) {
    if (!compositorAnswered(words)) {
        return Reconnector::Outcome::Later;
    }
    return firstServing(peer, words, "keys and mouse go through", session_,
                        [&](const WaylandBackend& backend, std::string& whyNot) {
                            return backend.openEventPeer(session_, loop_, whyNot);
                        });
}

Reconnector::Outcome BackendSearch::workspacePeer(std::unique_ptr<workspace::WorkspacePeer>& peer,
                                                  std::string& words) {
    if (!compositorAnswered(words)) {
        return Reconnector::Outcome::Later;
    }
    return firstServing(peer, words, "the application in front comes from", session_,
                        [&](const WaylandBackend& backend, std::string& whyNot) {
                            return backend.openWorkspace(session_, loop_, whyNot);
                        });
}

bool BackendSearch::compositorAnswered(std::string& whyNot) {
    if (std::exchange(answered_, false)) {
        return true;
    }
    if (probe_ && probe_->answered()) {
        // The globals tell whose compositor it is, for what is said when
        // none of the backends serves it.
        session_ = DesktopSession::wayland(session_.waylandSocket(), probe_->globals(),
                                           session_.environment());
        probe_.reset();
        return true;
    }
    // A question still unanswered is asked again: its connection may be to
    // a compositor that has gone since.
    probe_ = wayland::CompositorProbe::start(
        session_.waylandSocket(), loop_,
        [this] {
            if (wake_) {
                wake_();
            }
        },
        whyNot);
    return false;
}

}  // namespace vnl::desktop
