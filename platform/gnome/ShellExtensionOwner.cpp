/*
 * Keeps ShellExtensionOwner's view of who owns the extension's bus name. follow subscribes to the
 * bus daemon's NameOwnerChanged for that name and then asks GetNameOwner once, and both routes end
 * in take. take checks the owner through runsGnomeShell, which asks the bus for the connection's
 * process ID and reads /proc/<pid>/exe. It keeps the unique name only when the program's file name
 * is gnome-shell, and otherwise records why in whyNot_. match_ holds the slot that was registered
 * with the object's raw pointer as userdata.
 */
#include "platform/gnome/ShellExtensionOwner.h"

#include <syslog.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/gnome/ShellExtension.h"
#include "platform/log/Log.h"

namespace vnl::gnome {
namespace {

namespace ext = shell_extension;

constexpr const char* kBusDaemon = "org.freedesktop.DBus";
constexpr const char* kBusDaemonPath = "/org/freedesktop/DBus";
// The bus daemon answers at once; this only bounds a bus gone wrong.
constexpr std::chrono::milliseconds kBusDaemonDeadline{2000};
constexpr std::string_view kShellProgram = "gnome-shell";
// How the kernel marks a program replaced on disk since it started (an
// update of GNOME while the session runs).
constexpr std::string_view kDeletedMark = " (deleted)";
// arg0 limits the match to the extension's name, so the callback hears only changes of that name's
// owner.
const std::string kOwnerChangesRule =
    std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
    ext::kBusName + "'";

}  // namespace

std::unique_ptr<ShellExtensionOwner> ShellExtensionOwner::follow(BusConnection& bus,
                                                                 std::string& reason) {
    // Built with new because the constructor is private.
    std::unique_ptr<ShellExtensionOwner> owner(new ShellExtensionOwner(bus));
    sd_bus_slot* slot = nullptr;
    // The match first, then the read: a change between the two is not lost.
    const int r = sd_bus_add_match(bus.bus(), &slot, kOwnerChangesRule.c_str(),
                                   &ShellExtensionOwner::onOwnerChanged, owner.get());
    if (r < 0) {
        reason = std::string("the session bus refused to tell who owns the extension's name (") +
                 std::strerror(-r) + ")";
        return nullptr;
    }
    owner->match_.reset(slot);
    std::string error;
    auto reply = bus.call(
        kBusDaemon, kBusDaemonPath, kBusDaemon, "GetNameOwner", kBusDaemonDeadline,
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", ext::kBusName); }, error);
    const char* name = nullptr;
    // A failed call or an unreadable reply is taken as no owner, and follow still returns the
    // object. No change handler can be set yet, so this first take calls none.
    owner->take(reply && sd_bus_message_read(reply.get(), "s", &name) >= 0 ? name : "");
    return owner;
}

bool ShellExtensionOwner::runsGnomeShell(BusConnection& bus, const std::string& connection,
                                         std::string& why) {
    std::string error;
    auto reply = bus.call(
        kBusDaemon, kBusDaemonPath, kBusDaemon, "GetConnectionUnixProcessID", kBusDaemonDeadline,
        [&connection](sd_bus_message* m) {
            return sd_bus_message_append(m, "s", connection.c_str());
        },
        error);
    std::uint32_t pid = 0;
    // `why` then carries whatever the call left in `error`.
    if (!reply || sd_bus_message_read(reply.get(), "u", &pid) < 0) {
        why = "connection " + connection + ", whose process the bus did not tell (" + error + ")";
        return false;
    }
    const std::string process = "pid " + std::to_string(pid);
    std::error_code failed;
    std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failed).string();
    if (failed) {
        why = process + ", whose program cannot be read (" + failed.message() + ")";
        return false;
    }
    // e.g. "/usr/bin/gnome-shell (deleted)" becomes "/usr/bin/gnome-shell", so a shell updated on
    // disk while it runs is still recognised.
    if (program.ends_with(kDeletedMark)) {
        program.resize(program.size() - kDeletedMark.size());
    }
    why = program + " (" + process + ")";
    // Only the file name is compared with gnome-shell, not the folder it lies in.
    return std::filesystem::path(program).filename() == kShellProgram;
}

void ShellExtensionOwner::take(const std::string& owner) {
    // The old belief is dropped before the check, so an owner that fails it leaves nothing
    // believed.
    believed_.reset();
    std::string why;
    if (owner.empty()) {
        whyNot_ = std::string("no one owns its name ") + ext::kBusName;
    } else if (runsGnomeShell(bus_, owner, why)) {
        believed_ = owner;
        whyNot_.clear();
    } else {
        whyNot_ = std::string("its name ") + ext::kBusName + " is owned by " + why +
                  ", which is not GNOME Shell, and is not believed";
        VNL_LOG_LIMITED(LOG_INFO,
                        "gnome: the GNOME Shell extension's name %s is owned by %s, which is not "
                        "GNOME Shell: not believed until GNOME Shell owns it again",
                        ext::kBusName, why.c_str());
    }
    // Runs after every take, whether the new owner is believed, refused or absent.
    if (changed_) {
        changed_();
    }
}

// Only messages whose sender is the bus daemon's name are taken. The arguments are the name, the
// old owner and the new owner, and the new owner is empty when the name is released, which take
// turns into "no one owns".
int ShellExtensionOwner::onOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const char* sender = sd_bus_message_get_sender(message);
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sender == nullptr || std::string_view(sender) != kBusDaemon ||
        sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) {
        return 0;
    }
    static_cast<ShellExtensionOwner*>(userdata)->take(newOwner);
    return 0;
}

}  // namespace vnl::gnome
