#pragma once
// One try at the Wayland backend that serves the session's compositor, for
// what follows the desktop again and again (ReconnectingEventSink,
// ReconnectingWorkspace): the backends are tried only once the compositor
// has answered, and it is asked, without waiting (CompositorProbe), at each
// try before that. So a compositor slow at the start or restarting costs
// the loop nothing, and its answer wakes the next try at once.
//
// The backends, in the order tried: wlroots, KWin, GNOME. Each serves only
// its own compositors (it finds its protocols or its D-Bus peer, or says why
// not), so the order matters only for the time a start takes.

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/Reconnector.h"

namespace vnl::events {
class EventPeer;
}
namespace vnl::runloop {
class Executor;
}
namespace vnl::wayland {
class CompositorProbe;
}
namespace vnl::workspace {
class WorkspacePeer;
}

namespace vnl::desktop {

class BackendSearch {
  public:
    // The session's compositor answered at its discovery when session says
    // so; else the first try asks it.
    BackendSearch(DesktopSession session, runloop::Executor& loop);
    ~BackendSearch();
    BackendSearch(const BackendSearch&) = delete;
    BackendSearch& operator=(const BackendSearch&) = delete;

    // Called when the compositor answers a question of a try that found it
    // silent.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }

    // words: on Connected what serves now ("keys and mouse go through the
    // KWin backend"); else the reasons of the backends meant for the
    // compositor (told by its globals and XDG_CURRENT_DESKTOP; empty when it
    // is of no family served here), or why the compositor was not asked yet.
    Reconnector::Outcome eventPeer(std::unique_ptr<events::EventPeer>& peer, std::string& words);
    Reconnector::Outcome workspacePeer(std::unique_ptr<workspace::WorkspacePeer>& peer,
                                       std::string& words);

  private:
    // True when the compositor has answered since the last try; else asks
    // it again.
    bool compositorAnswered(std::string& whyNot);

    DesktopSession session_;
    runloop::Executor& loop_;
    bool answered_;
    std::unique_ptr<wayland::CompositorProbe> probe_;
    std::function<void()> wake_;
};

}  // namespace vnl::desktop
