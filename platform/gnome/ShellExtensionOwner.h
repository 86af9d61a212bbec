#pragma once
// Who owns our GNOME Shell extension's bus name, believed only when it is
// GNOME Shell itself. A session bus lets any program of the user own any free
// name, so a program that took the extension's name first (or while the
// shell restarts) could tell the suite any window and swallow its pointer
// moves. The bus tells the process behind the owner's connection, and the
// kernel the program that process runs: only gnome-shell's connection is
// believed, and the suite speaks to that connection by its unique name, so
// that a change of owner between the check and a call cannot redirect it.
// The name is followed (NameOwnerChanged): the extension is believed again
// as soon as the shell owns the name again.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gnome/BusConnection.h"

namespace vnl::gnome {

class ShellExtensionOwner {
  public:
    // Follows the name on `bus`, whose dispatch delivers its changes; reads
    // the owner now. nullptr, with why, when the bus refuses the match.
    static std::unique_ptr<ShellExtensionOwner> follow(BusConnection& bus, std::string& reason);
    ~ShellExtensionOwner() = default;
    ShellExtensionOwner(const ShellExtensionOwner&) = delete;
    ShellExtensionOwner& operator=(const ShellExtensionOwner&) = delete;

    // The unique name of GNOME Shell's connection while it owns the
    // extension's name; nothing while no one, or another program, does.
    const std::optional<std::string>& believed() const { return believed_; }
    // Why nothing is believed, in words for a log line.
    const std::string& whyNot() const { return whyNot_; }
    // Called after each change of the name's owner.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // Whether the process behind the connection runs GNOME Shell; what it runs
    // instead, in `why`.
    static bool runsGnomeShell(BusConnection& bus, const std::string& connection, std::string& why);

  private:
    explicit ShellExtensionOwner(BusConnection& bus) : bus_(bus) {}

    void take(const std::string& owner);
    static int onOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*);

    BusConnection& bus_;
    BusSlot match_;
    std::optional<std::string> believed_;
    std::string whyNot_;
    std::function<void()> changed_;
};

}  // namespace vnl::gnome
