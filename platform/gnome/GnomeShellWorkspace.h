#pragma once
// The workspace of a GNOME session on Wayland, told by our GNOME Shell
// extension (extension/ beside this file) over the session bus.
//
// Neither mutter nor GNOME Shell tells an ordinary client which window is in
// front, on Wayland or for native windows at all; the extension, running
// inside the shell, does. It sends the focused window's record with every
// change (FrontWindowChanged), which arrives on the loop given at
// construction; the identity is resolved there, through the installed
// desktop entries, and the handler called when the application changed.
// The shell's own match of the window to a desktop entry comes first, so a
// native window and an XWayland window of one application resolve alike.
// Running applications, and the front application's other windows, are read
// from the extension with a deadline at each call, one entry per process and
// application; after a question it left unanswered the extension is asked
// again only once a wait has passed (AnswerBackoff), so a stopped shell
// costs one deadline per wait, not one per question.
//
// Signals are heard on one connection and calls made on another, so that no
// call's wait takes a signal off the connection the loop watches. The
// extension tells its changes only to the connections that follow them
// (Follow), and only when GNOME Shell itself owns the extension's name is it
// believed and heard (ShellExtensionOwner). When the shell restarts, the
// front is followed again as soon as the extension is back.
// A session bus that goes away is told to the loss handler.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gnome/BusConnection.h"
#include "platform/gnome/ShellExtensionOwner.h"
#include "platform/gnome/ShellWindow.h"
#include "platform/runloop/AnswerBackoff.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/ProcessTable.h"
#include "platform/workspace/WorkspacePeer.h"

namespace vnl::gnome {

class GnomeShellWorkspace : public workspace::WorkspacePeer {
  public:
    static constexpr std::chrono::milliseconds kCallDeadline{2000};

    // busAddress: empty for the user's session bus. nullptr, with what will
    // not work, why and how to set it up in `reason`, when the extension does
    // not answer. The loop's watch stops when this is destroyed.
    static std::unique_ptr<GnomeShellWorkspace> open(runloop::FdWatcher& loop,
                                                     std::string_view busAddress,
                                                     std::string& reason);
    ~GnomeShellWorkspace() override;
    GnomeShellWorkspace(const GnomeShellWorkspace&) = delete;
    GnomeShellWorkspace& operator=(const GnomeShellWorkspace&) = delete;

    bool available() const override;
    workspace::AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<workspace::AppIdentity> runningApplications() const override;

    // The focused window first, as the shell last told it, then the front
    // application's other windows (same process) from a fresh list; none
    // without a window in front.
    std::optional<std::vector<workspace::WindowFrame>> frontWindowFrames() const override;

    void setLossHandler(LossHandler handler) override { lossHandler_ = std::move(handler); }

  private:
    GnomeShellWorkspace(std::unique_ptr<BusConnection> notices,
                        std::unique_ptr<BusConnection> queries);

    bool listen(runloop::FdWatcher& loop, std::string& reason);
    bool follow(std::string& error);
    void ownerChanged();
    // The extension's windows, or nothing (and why) when it does not answer,
    // or is given time after it did not.
    std::optional<std::vector<ShellWindow>> readWindows(std::string& error) const;
    void readNotices();
    void take(const ShellWindow& window);
    workspace::AppIdentity identityOf(const workspace::WindowHints& hints) const;
    static int onFrontWindowChanged(sd_bus_message* message, void* userdata, sd_bus_error*);
    static int onFollowed(sd_bus_message* reply, void* userdata, sd_bus_error*);

    std::unique_ptr<BusConnection> notices_;
    std::unique_ptr<BusConnection> queries_;
    BusSlot frontMatch_;
    // The owner of the extension's name, followed on the notices' connection.
    std::unique_ptr<ShellExtensionOwner> extension_;
    // A Follow on its way to an extension that came back.
    BusSlot followCall_;
    std::unique_ptr<runloop::FdWatcher::Watch> watch_;
    mutable workspace::DesktopEntryIndex entries_;
    workspace::ProcessTable processes_;
    workspace::AppIdentity front_;
    std::optional<WindowFrame> frontFrame_;
    std::string frontTitle_;
    FrontAppHandler handler_;
    LossHandler lossHandler_;
    mutable runloop::AnswerBackoff windowsAnswers_;
};

}  // namespace vnl::gnome
