#pragma once
// The workspace of an X display.
//
// The front application is the owner of the window _NET_ACTIVE_WINDOW names
// on the root window. The window manager changes that property at every
// activation; the change notice arrives on the loop given at construction,
// which resolves the new window's identity whole and only then calls the
// handler. Running applications are the windows of _NET_CLIENT_LIST, one
// entry per process and application, with /proc checking that the process
// still exists.
//
// Without a display (DISPLAY unset, a Wayland session without XWayland, a
// server that went away) the reason is logged once; nothing comes to the
// front and nothing runs, and the program goes on.

#include <memory>
#include <string_view>

#include "platform/runloop/FdWatcher.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/ProcessTable.h"
#include "platform/workspace/Workspace.h"

namespace vnl::x11 {

class XDesktopReader;
class XDisplayConnection;

class X11Workspace : public workspace::Workspace {
  public:
    // An empty display name means $DISPLAY. The loop's watch stops when this
    // is destroyed.
    explicit X11Workspace(runloop::FdWatcher& loop, std::string_view displayName = {});
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    bool available() const override;
    workspace::AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<workspace::AppIdentity> runningApplications() const override;

  private:
    void readEvents();
    bool takeActivationNotices();
    void refreshFront();
    workspace::AppIdentity identityOf(const XDesktopReader& reader, unsigned long window) const;

    // One connection hears the notices; queries run on another, so that
    // their round trips never pull a notice into a queue no watch looks at.
    std::unique_ptr<XDisplayConnection> notices_;
    std::unique_ptr<XDisplayConnection> queries_;
    std::unique_ptr<XDesktopReader> noticeReader_;
    std::unique_ptr<XDesktopReader> queryReader_;
    std::unique_ptr<runloop::FdWatcher::Watch> watch_;
    mutable workspace::DesktopEntryIndex entries_;
    workspace::ProcessTable processes_;
    workspace::AppIdentity front_;
    FrontAppHandler handler_;
};

}  // namespace vnl::x11
