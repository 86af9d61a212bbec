#pragma once
// The workspace of a wlroots compositor, from its list of top-level windows
// (zwlr_foreign_toplevel_manager_v1).
//
// The front application is the activated window's app_id, resolved through
// the desktop entries (IdentityResolver): a native window's app_id names its
// desktop entry or matches an entry's StartupWMClass, and XWayland windows
// appear under their WM_CLASS class, so both windows of one application
// resolve to the same identity. The compositor sends each change as it
// happens; the loop reads it and calls the handler once the identity is
// whole. The list tells no process ids, so identities carry none.
//
// Running applications are the listed windows' applications, each once.
//
// The window list tells no frames. sway tells them through its IPC (the
// socket SWAYSOCK names, or the one beside it of a sway started again
// since, SwayIpc::socketOf): the front application's shown windows, the one
// with the focus first, are read from its tree at each question. Other
// wlroots compositors tell no client where windows are, which
// whyNoWindowFrames() says.
//
// A compositor that fails the connection is told to the loss handler; the
// application in front then stays as it was.

#include <map>
#include <memory>
#include <string>

#include "platform/runloop/FdWatcher.h"
#include "platform/wayland/ToplevelList.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/WorkspacePeer.h"

struct wl_array;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace vnl::wayland {

class WaylandConnection;

class WlrootsWorkspace : public workspace::WorkspacePeer {
  public:
    // Nothing, with the reason, when the compositor at the socket lists no
    // top-level windows to clients.
    // swaySocket: sway's IPC socket (SWAYSOCK), empty when there is none.
    static std::unique_ptr<WlrootsWorkspace> open(const std::string& socket,
                                                  runloop::FdWatcher& loop, std::string& whyNot,
                                                  std::string swaySocket = {});
    ~WlrootsWorkspace() override;
    WlrootsWorkspace(const WlrootsWorkspace&) = delete;
    WlrootsWorkspace& operator=(const WlrootsWorkspace&) = delete;

    bool available() const override;
    workspace::AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<workspace::AppIdentity> runningApplications() const override;
    std::optional<std::vector<workspace::WindowFrame>> frontWindowFrames() const override;
    std::string whyNoWindowFrames() const override;
    void setLossHandler(LossHandler handler) override { lossHandler_ = std::move(handler); }

  private:
    struct Handle {
        WlrootsWorkspace* owner;
        ToplevelList::Id id;
        zwlr_foreign_toplevel_handle_v1* proxy;
    };

    WlrootsWorkspace() = default;
    void readEvents();
    void refreshFront();
    workspace::AppIdentity identityOf(const std::string& appId) const;
    // The compositor's process, at the other end of the connection.
    pid_t compositor() const;
    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* toplevel);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1* proxy, const char* appId);
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1* proxy, wl_array* states);
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1* proxy);
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy);

    std::unique_ptr<WaylandConnection> connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::map<ToplevelList::Id, std::unique_ptr<Handle>> handles_;
    ToplevelList::Id nextId_ = 1;
    ToplevelList list_;
    std::unique_ptr<runloop::FdWatcher::Watch> watch_;
    mutable workspace::DesktopEntryIndex entries_;
    workspace::AppIdentity front_;
    std::string frontAppId_;
    FrontAppHandler handler_;
    LossHandler lossHandler_;
    std::string swaySocket_;
    // Why sway's IPC did not tell the frames the last time it was asked.
    mutable std::string ipcFailure_;
};

}  // namespace vnl::wayland
