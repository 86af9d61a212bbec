#include "platform/desktop/DesktopBackends.h"

#include <string>

#include "platform/desktop/BackendSearch.h"
#include "platform/desktop/ReconnectingEventSink.h"
#include "platform/desktop/ReconnectingWorkspace.h"
#include "platform/desktop/UnknownPointer.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestEventSink.h"

namespace vnl::desktop {

DesktopBackends::DesktopBackends(DesktopSession session) : session_(std::move(session)) {
    log::info("desktop: %s", session_.describe().c_str());
}

std::unique_ptr<events::EventSink> DesktopBackends::makeEventSink(runloop::Executor& loop,
                                                                  std::string_view withoutDisplay) {
    auto xTest = [&] {
        return std::make_unique<x11::XTestEventSink>(session_.xDisplay(), withoutDisplay);
    };
    if (session_.kind() != DesktopSession::Kind::Wayland) {
        return xTest();
    }
    auto search = std::make_shared<BackendSearch>(session_, loop);
    Reconnector::Outcome outcome{};
    std::string words;
    auto sink = ReconnectingEventSink::open(
        loop,
        [search](std::unique_ptr<events::EventPeer>& peer, std::string& said) {
            return search->eventPeer(peer, said);
        },
        session_.answered() ? nullptr : xTest(),
        [this](const std::string& whyNot) { sayUnserved(Need::Events, whyNot); }, outcome, words);
    if (!sink) {
        sayUnserved(Need::Events, words);
        return xTest();
    }
    search->setWake([raw = sink.get()] { raw->wake(); });
    if (outcome == Reconnector::Outcome::Later) {
        sayNotYet(Need::Events, words);
    } else {
        log::info("desktop: %s", words.c_str());
    }
    return sink;
}

std::unique_ptr<events::EventSink> DesktopBackends::makePointerReader(
    std::string_view withoutPlace) {
    if (session_.kind() == DesktopSession::Kind::Wayland) {
        return std::make_unique<UnknownPointer>(withoutPlace);
    }
    return std::make_unique<x11::XTestEventSink>(session_.xDisplay(), withoutPlace);
}

std::unique_ptr<workspace::Workspace> DesktopBackends::makeWorkspace(runloop::Executor& loop) {
    auto x11 = [&] { return std::make_unique<x11::X11Workspace>(loop, session_.xDisplay()); };
    if (session_.kind() != DesktopSession::Kind::Wayland) {
        return x11();
    }
    auto search = std::make_shared<BackendSearch>(session_, loop);
    Reconnector::Outcome outcome{};
    std::string words;
    auto workspace = ReconnectingWorkspace::open(
        loop,
        [search](std::unique_ptr<workspace::WorkspacePeer>& peer, std::string& said) {
            return search->workspacePeer(peer, said);
        },
        session_.answered() ? nullptr : x11(),
        [this](const std::string& whyNot) { sayUnserved(Need::FrontApplication, whyNot); }, outcome,
        words);
    if (!workspace) {
        sayUnserved(Need::FrontApplication, words);
        return x11();
    }
    search->setWake([raw = workspace.get()] { raw->wake(); });
    if (outcome == Reconnector::Outcome::Later) {
        sayNotYet(Need::FrontApplication, words);
    } else {
        log::info("desktop: %s", words.c_str());
    }
    return workspace;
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

void DesktopBackends::sayNotYet(Need need, const std::string& whyNot) {
    log::warning(need == Need::Events
                     ? "desktop: %s; until it answers, keys, clicks and scrolls from the surface "
                       "reach only X applications (through XWayland, display \"%s\")"
                     : "desktop: %s; until it answers, the keyset follows only X applications "
                       "(through XWayland, display \"%s\")",
                 whyNot.c_str(), session_.xDisplay().c_str());
}

}  // namespace vnl::desktop
