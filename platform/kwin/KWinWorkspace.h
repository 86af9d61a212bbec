#pragma once
// The workspace on KDE Plasma's Wayland session, from KWin's window list
// (org_kde_plasma_window_management).
//
// On Wayland, _NET_ACTIVE_WINDOW names only XWayland's windows; KWin's window
// list holds every window, native and X alike, with its application id,
// process, frame and whether it is active, and tells each change as it
// happens. The changes arrive on the loop given at construction; once a batch
// of them has been read, the front application is resolved whole
// (PlasmaWindowList, IdentityResolver) and the handler called when it is
// another one, so a switch from one window to the next is one call, never a
// pass through "no application".
//
// KWin tells of a new window first and of its state only when asked: the
// question goes out as soon as the window is told of, and while a window is
// on its way the loss of the active window is not taken for "no application"
// (the new window is most often the one that became active).
//
// The list is bound at version 17 where KWin offers it, else at version 10:
// the versions between send the whole stacking order in one message, which
// KWin cannot send past about a hundred windows ("Data too big for buffer")
// and which leaves the list silent. Nothing of it is lost here but an X
// window's resource name (WM_CLASS instance) on Plasma 5, which names a window
// only when its class names no application.
//
// KWin offers the list only to a program it has granted it (KWinGrant); the
// window list's frames (with titles) serve window-relative actions.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/kwin/PlasmaWindowList.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/ProcessTable.h"
#include "platform/workspace/WorkspacePeer.h"

struct org_kde_plasma_window_management;
struct org_kde_plasma_window;

namespace vnl::log {
class DropReport;
}

namespace vnl::wayland {
class WaylandConnection;
}

namespace vnl::kwin {

class KWinWorkspace : public workspace::WorkspacePeer {
  public:
    // The version bound where KWin offers it: the stacking order comes as a
    // notice without the order.
    static constexpr std::uint32_t kSmallMessagesVersion = 17;
    // Below it, the last version without any stacking order.
    static constexpr std::uint32_t kNoStackingOrderVersion = 10;
    // 4 is the least with initial_state and destroy.
    static constexpr std::uint32_t kLowestVersion = 4;
    // How many windows' states are asked for at a time.
    static constexpr std::size_t kWindowsAskedAtOnce = 64;

    // Nothing, and the reason in plain words, when this session's compositor
    // is not KWin, KWin has not granted this program its window list, or it
    // does not answer in time. The watch on the loop stops when the
    // workspace is destroyed.
    static std::unique_ptr<KWinWorkspace> open(const std::string& socket, runloop::FdWatcher& loop,
                                               std::string& whyNot);
    ~KWinWorkspace() override;
    KWinWorkspace(const KWinWorkspace&) = delete;
    KWinWorkspace& operator=(const KWinWorkspace&) = delete;

    // The version this binds when KWin offers `offered`; 0 when too old.
    static std::uint32_t versionToBind(std::uint32_t offered);

    bool available() const override;
    workspace::AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<workspace::AppIdentity> runningApplications() const override;

    // The active window first, then the front application's other windows
    // (KWin's list order); nothing while no window is active.
    std::optional<std::vector<workspace::WindowFrame>> frontWindowFrames() const override;

    void setLossHandler(LossHandler handler) override { lossHandler_ = std::move(handler); }

  private:
    explicit KWinWorkspace(std::unique_ptr<wayland::WaylandConnection> connection);
    bool bind(std::string& whyNot);
    void readEvents();
    void refreshFront();
    workspace::AppIdentity identityOf(const PlasmaWindowList::Window* window) const;

    // The libwayland listeners, which reach into the list.
    struct Listeners;
    // A window KWin told of, by id (before version 13) or uuid.
    void waitToAsk(std::variant<std::uint32_t, std::string> window);
    void askForMore();
    void addWindow(org_kde_plasma_window* window);
    void removeWindow(org_kde_plasma_window* window);

    std::unique_ptr<wayland::WaylandConnection> connection_;
    org_kde_plasma_window_management* manager_ = nullptr;
    std::uint32_t version_ = 0;
    std::vector<org_kde_plasma_window*> proxies_;
    std::deque<std::variant<std::uint32_t, std::string>> waiting_;
    PlasmaWindowList windows_;
    std::unique_ptr<runloop::FdWatcher::Watch> watch_;
    mutable workspace::DesktopEntryIndex entries_;
    workspace::ProcessTable processes_;
    workspace::AppIdentity front_;
    FrontAppHandler handler_;
    LossHandler lossHandler_;
    std::unique_ptr<log::DropReport> refusedWindows_;
};

}  // namespace vnl::kwin
