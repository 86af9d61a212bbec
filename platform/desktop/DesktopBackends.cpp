#include "platform/desktop/DesktopBackends.h"

#include <string>

#include "platform/desktop/BackendSearch.h"
#include "platform/desktop/ReconnectingEventSink.h"
#include "platform/desktop/ReconnectingWorkspace.h"
#include "platform/desktop/UnknownPointer.h"
#include "platform/events/XTestEventSink.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/X11Workspace.h"

namespace vnl::desktop {

DesktopBackends::DesktopBackends(DesktopSession session) : session_(std::move(session)) {
    log::info("desktop: %s", session_.describe().c_str());
}

std::unique_ptr<events::EventSink> DesktopBackends::makeEventSink(runloop::Executor& loop,
                                                                  std::string_view withoutDisplay) {
    auto xTest = [&] {
        return std::make_unique<events::XTestEventSink>(session_.xDisplay(), withoutDisplay);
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
    return std::make_unique<events::XTestEventSink>(session_.xDisplay(), withoutPlace);
}

std::unique_ptr<workspace::Workspace> DesktopBackends::makeWorkspace(runloop::Executor& loop) {
    auto x11 = [&] { return std::make_unique<workspace::X11Workspace>(loop, session_.xDisplay()); };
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

void DesktopBackends::sayNotYet(Need need, const std::string& whyNot) {
    log::warning(need == Need::Events
                     ? "desktop: %s; until it answers, keys, clicks and scrolls from the surface "
                       "reach only X applications (through XWayland, display \"%s\")"
                     : "desktop: %s; until it answers, the keyset follows only X applications "
                       "(through XWayland, display \"%s\")",
                 whyNot.c_str(), session_.xDisplay().c_str());
}

}  // namespace vnl::desktop
