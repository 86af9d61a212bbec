#pragma once
// The backends of the session the program runs in: the events layer's sink
// and the workspace, chosen from what the session offers.
//
// An X11 session gets XTest and the X display's workspace, as always. A
// Wayland session gets the first Wayland backend that serves its compositor
// (BackendSearch), followed again whenever the compositor or shell restarts
// (ReconnectingEventSink, ReconnectingWorkspace). A Wayland session none of
// them serves keeps what XWayland gives (X applications only) for what none
// serves, and says once, in plain words, what will not work and how to set
// it up. A compositor that has not answered at the start is asked again
// until it does; XWayland serves meanwhile, said once, and its backend takes
// over when it answers.
//
// What it makes lives on the loop given and must not outlive it.

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/DesktopSession.h"

namespace vnl::events {
class EventSink;
}
namespace vnl::runloop {
class Executor;
}
namespace vnl::workspace {
class Workspace;
}

namespace vnl::desktop {

class DesktopBackends {
  public:
    explicit DesktopBackends(DesktopSession session);

    const DesktopSession& session() const { return session_; }

    // withoutDisplay: what the log says is lost when the sink reaches
    // nothing (default: the events). Its events are sent on the loop.
    std::unique_ptr<events::EventSink> makeEventSink(runloop::Executor& loop,
                                                     std::string_view withoutDisplay = {});
    // A sink only asked where the pointer is (the agent's): the X display's
    // on X11; on Wayland one that knows no place, so that reading makes no
    // virtual input device (nor a remote-desktop session) in the compositor.
    std::unique_ptr<events::EventSink> makePointerReader(std::string_view withoutPlace);
    // The workspace's notices arrive on the loop.
    std::unique_ptr<workspace::Workspace> makeWorkspace(runloop::Executor& loop);

  private:
    enum class Need { Events, FrontApplication };

    void sayUnserved(Need need, const std::string& whyNot);
    // The compositor has not answered yet: XWayland serves meanwhile.
    void sayNotYet(Need need, const std::string& whyNot);

    DesktopSession session_;
    bool eventsUnservedSaid_ = false;
    bool frontUnservedSaid_ = false;
};

}  // namespace vnl::desktop
