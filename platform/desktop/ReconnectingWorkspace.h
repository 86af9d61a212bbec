#pragma once
// The workspace of a desktop reached through a backend's connection (a
// WorkspacePeer), followed again when that connection is lost: the
// compositor or shell restarted. Reconnector tries with back-off and says
// so; meanwhile the application in front stays the last one known, and once
// a new workspace is there the handler hears its front application when it
// is another one.
//
// A workspace made before its desktop answered (a compositor slow at the
// start) has a stopgap (XWayland's X11Workspace) that tells the front
// application until the first peer comes.
//
// One thread: the loop given to the peers.

#include <memory>
#include <string>

#include "platform/desktop/Reconnector.h"
#include "platform/workspace/WorkspacePeer.h"

namespace vnl::desktop {

class ReconnectingWorkspace : public workspace::Workspace {
  public:
    // One try at a peer; on Connected `peer` holds it.
    using Open = std::function<Reconnector::Outcome(std::unique_ptr<workspace::WorkspacePeer>& peer,
                                                    std::string& words)>;

    // Tries once at once; nothing, with why in `words`, when no backend
    // serves the desktop (Never).
    static std::unique_ptr<ReconnectingWorkspace> open(
        runloop::Scheduler& scheduler, Open open, std::unique_ptr<workspace::Workspace> stopgap,
        Reconnector::GaveUp gaveUp, Reconnector::Outcome& outcome, std::string& words);
    ReconnectingWorkspace(const ReconnectingWorkspace&) = delete;
    ReconnectingWorkspace& operator=(const ReconnectingWorkspace&) = delete;

    bool available() const override;
    workspace::AppIdentity frontApplication() const override;
    void setFrontAppHandler(FrontAppHandler handler) override;
    std::vector<workspace::AppIdentity> runningApplications() const override;
    std::optional<std::vector<workspace::WindowFrame>> frontWindowFrames() const override;
    std::string whyNoWindowFrames() const override;

    // Something says the desktop may be back (its compositor answered): the
    // next try comes at once.
    void wake() { reconnector_.wake(); }

  private:
    ReconnectingWorkspace(runloop::Scheduler& scheduler, Open open,
                          std::unique_ptr<workspace::Workspace> stopgap,
                          Reconnector::GaveUp gaveUp);
    Reconnector::Outcome attempt(std::string& words);
    const workspace::Workspace* current() const;
    void tell(const workspace::AppIdentity& front);

    Open open_;
    std::unique_ptr<workspace::Workspace> stopgap_;
    std::unique_ptr<workspace::WorkspacePeer> peer_;
    FrontAppHandler handler_;
    workspace::AppIdentity told_;
    Reconnector reconnector_;
};

}  // namespace vnl::desktop
